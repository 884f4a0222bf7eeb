// The built-in texts: rows joined by line feeds, each ended by a zero byte. Trailing
// blanks are pauses: each still takes its cell and its delay.
#include "screens/screens.h"

const std::uint8_t title_card_text[] = "\n"
                                       " tha dulka posse at \n"
                                       "\n"
                                       "   the porno one\n"
                                       "\n"
                                       "  a gnerk follow-up\n"
                                       "\n"
                                       "     v o m p a !\n"
                                       "\n"
                                       "    an ek vantu\n"
                                       "      original\n";

const std::uint8_t text_page_1[] = "\n"
                                   "wow. that was most\n"
                                   "elite. i wonder what\n"
                                   "they're gonna show \n"
                                   "us next. \n"
                                   "\n"
                                   " not a torus\n"
                                   "   i hope\n"
                                   "          ";

const std::uint8_t text_page_2[] = "     \n"
                                   "   \n"
                                   "\n"
                                   "   blah.. now\n"
                                   "let's check out some\n"
                                   " electric ladies..\n"
                                   "\n"
                                   "    yeah. dig this\n"
                                   "       ";

const std::uint8_t text_page_3[] = "\n"
                                   "  two four six\n"
                                   "     eight\n"
                                   "\n"
                                   "  vompa! vompa!\n"
                                   " hei kaikki mukaan! \n"
                                   " vompa! vompa!\n"
                                   " vompa! vompa!\n"
                                   "\n"
                                   "    yeah!\n"
                                   "         ";

const std::uint8_t credits_page[] = "\n"
                                    "\n"
                                    "credits\n"
                                    "code - ek vantu ja\n"
                                    "     tarvokain\n"
                                    "font - \n"
                                    "(funky) jorri vemmel\n"
                                    "muz - salkuvit\n"
                                    "replay - druvel\n"
                                    "                 ";
