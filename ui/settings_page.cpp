// PLACEHOLDER: the settings page.
#include "ui/settings_page.h"

#include "plugin/Kestrune.h"

char newTrainingCode[32];
char newTrainingName[64];

void Kestrune::drawSettingsPage() {}
