// The settings page's add form: module-level buffers, zero at module load,
// and the rule for what it takes.
#pragma once

#include <string_view>

extern char newTrainingCode[32];
extern char newTrainingName[64];

// Why "Add Training Map" refuses this code and name (one short line for the
// page), or null when it takes them. A code goes unquoted into
// "load_training" and is stored before the first comma of its line, so it may
// hold no comma, space, ';', '"' or control byte; a name may hold anything.
const char* trainingAddRefusal(std::string_view code, std::string_view name);
