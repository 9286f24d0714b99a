#pragma once
// Short messages for the person at the machine: something the game could not do for them
// (a photo not saved, progress not kept). Each goes to standard error at once, and to the
// sink a host installs: the window shows it for a few seconds over the game.
#include <functional>
#include <string>

namespace host {

void notify(const std::string& text);
// Null: standard error only. The sink is called on the frame loop's thread.
void setNoticeSink(std::function<void(const std::string&)> sink);

// The reason behind a failed write, in words a player understands: "the disk is full",
// "there is no right to write there", "it is not a folder", or the system's own words.
std::string writeFailureReason(int error);

} // namespace host
