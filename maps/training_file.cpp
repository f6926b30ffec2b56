// PLACEHOLDER: training-pack file reader and writer.
#include "maps/training_file.h"

MapList parseTrainingMaps(std::string_view) { return {}; }
std::string formatTrainingMaps(const MapList&) { return {}; }
void loadTrainingMaps(const std::filesystem::path&) { trainingMaps.clear(); }
void saveTrainingMaps(const std::filesystem::path&) {}
