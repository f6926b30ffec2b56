// The settings page's add form: module-level buffers, zero at module load.
#pragma once

extern char newTrainingCode[32];
extern char newTrainingName[64];
