// A fresh machine in virtual time with the card at 240h (line 5) and the module of a
// folder loaded onto it, for the tools that run the player on its own.
#pragma once

// Makes `folder` the current one. False (with a message) when its "vompa.mod" cannot be
// loaded.
bool boot_with_module(const char* folder);

constexpr int player_card_line = 5;
