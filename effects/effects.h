// The visual parts of the show, each with its own frame loop.
#pragma once

void run_prism_part();
void run_landscape_part();
void run_figure_part();
void run_picture_part();
void run_end_part();
