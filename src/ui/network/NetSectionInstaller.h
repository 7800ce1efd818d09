#pragma once
// Puts the network section into every system statistics widget: the application calls install() once at
// start-up, before any window exists, with the model the sections share; remove() when it goes.
class NetModel;

namespace NetSectionInstaller {

void install(NetModel& model);
void remove();

} // namespace NetSectionInstaller
