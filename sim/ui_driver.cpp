// PLACEHOLDER: the headless settings window.
#include "sim/ui_driver.h"

struct UiDriver::State {};

UiDriver::UiDriver(sim::Host&) : state_(std::make_unique<State>()) {}
UiDriver::~UiDriver() = default;

bool UiDriver::run(const std::string&, std::string* error)
{
    *error = "the settings window is not available";
    return false;
}
