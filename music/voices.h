// Voice control: what the previous tick left in the channels, written to the card.
#pragma once

void ramp_down_restarted_voices();
void update_voices();
