// The song "vompa", written in the notation that module_notation.h describes. Channel 0
// carries the kick, snare and offbeat hats, channel 1 the bass, channel 2 the lead or the
// chords, channel 3 arpeggios, hats or effects. 130 beats a minute, four rows a beat.
//
// Sections, by order index (the show's parts they sit under, at 115.2 ms a row):
//   0-1   intro over the dissolving logo and the title card
//   2-3   first groove under the prism        4   calm interlude, first text page
//   5-6   second groove under the landscape   7   break and build, then the drop at row 34
//   7-12  the drop under the tumbling figure  13-17 second peak under the picture
//   18-20 calm under the last two pages       21-28 finale under the end part
#include "tools/assets/module_song.h"

const char* const vompa_song_text = R"SONG(
title vompa

# ---- one-cell drum hits -------------------------------------------------------------
phrase K
C-3@kk
end
phrase Kd           # kick half a row late
C-3@kk/ED3
end
phrase S
C-3@sn
end
phrase Sg           # ghost snare
C-3@sn/C14
end
phrase Sd           # snare half a row late, a flam against the beat
C-3@sn/ED3
end
phrase S2           # snare struck twice in the row
C-3@sn/E93
end
phrase S3           # three times in the row
C-3@sn/E92
end
phrase H
B-3@hh/C20
end
phrase h
B-3@hh/C0E
end
phrase Hs           # hat pushed late: swing
B-3@hh/ED2
end
phrase O
B-3@oh
end
phrase Oc           # open hat choked after three ticks
B-3@oh/EC3
end
phrase X
B-3@cr
end
phrase Xq
B-3@cr/C1C
end

# ---- bars of drums (channel 0) --------------------------------------------------------
phrase beat_a
*K . *H . | *S . *H . | *K . *H *K | *S . *H .
end
phrase beat_b
*K . *H *Sg | *S . *H . | *K . *Oc *K | *S . *Kd *H
end
phrase beat_c           # a flam on the backbeat and a kick pushed onto the offbeat
*K . *H . | *S . *H *K | . *K *H . | *Sd . *H *Sg
end
phrase beat_fill
*K . *H . | *S . *S *Sg | *K *S . *S | *S2 *S2 *S3 *S3
end
phrase beat_crash
*X . *H . | *S . *H . | *K . *H *K | *S . *H .
end
phrase four
*K . *O . | *K . *O . | *K . *O . | *K . *O .
end
phrase four_crash
*X . *O . | *K . *O . | *K . *O . | *K . *O .
end
phrase four_fill
*K . *O . | *K . *O . | *K *S *K *S | *S2 *S2 *S3 *S3
end
phrase half             # half-time: the snare on beat 3 only
*K . *H . | . . *H *K | *S . *H . | . *Kd *H .
end

# ---- hats and snare for channel 3 in the drops ----------------------------------------
phrase hats16
B-3@hh/C10 B-3@hh/C08 B-3@hh/C1A B-3@hh/C08 | C-3@sn B-3@hh/C08 B-3@hh/C1A B-3@hh/C08
B-3@hh/C10 B-3@hh/C08 B-3@hh/C1A B-3@hh/C08 | C-3@sn B-3@hh/C08 B-3@hh/C1A C-3@sn/C18
end
phrase hats8
. . *h . | . . *h . | . . *h . | . . *h *h
end
phrase hats_swing
*h . *Hs . | *h . *Hs *h | *h . *Hs . | *h . *Hs .
end

# ---- bass (channel 1), written on A; transposed for the other chords -----------------
phrase bass_funk @bs
A-1 . ^ A-1 | A-2 ^ A-1 . | . A-1 A-2 ^ | A-1 ^ E-2 .
end
phrase bass_off @bs
. . A-1 ^ | . . A-1 ^ | . . A-1 ^ | . . A-2 ^
end
phrase bass_roll @bs     # rolling sixteenths between the kicks of the drops
. A-1 A-1 A-2 | . A-1 A-1 A-2 | . A-1 A-1 A-2 | . A-1 A-2 A-1
end
phrase bass_gallop @bs
A-1 ^ A-1 A-1 | A-2 ^ A-1 A-1 | A-1 ^ A-1 A-1 | A-2 ^ E-2 A-1
end
phrase bass_root @bs
A-1 .7 | A-1 ^ A-2 ^ | A-1 . . .
end
phrase sub_long @sb
A-1 .15
end
phrase sub_fade @sb
A-1 .7 | /A02 /A02 /A02 /A02 | /A02 /A02 /A02 /A02
end

# ---- chords ----------------------------------------------------------------------------
phrase pad_m
A-2@pm .15
end
phrase pad_j
A-2@pj .15
end
phrase swell_m
A-2@pm/C00 /A10 /A10 /A10 | /A10 /A10 /A10 /A10 | .8
end
phrase swell_j
A-2@pj/C00 /A10 /A10 /A10 | /A10 /A10 /A10 /A10 | .8
end
phrase stab_m
A-2@pm . ^ A-2@pm | . ^ A-2@pm ^ | A-2@pm . ^ A-2@pm | . ^ A-2@pm ^
end
phrase stab_j
A-2@pj . ^ A-2@pj | . ^ A-2@pj ^ | A-2@pj . ^ A-2@pj | . ^ A-2@pj ^
end
phrase arp_m           # minor chord as a chip arpeggio
A-2@ch/037 /037 /037 ^ | A-2@ch/037 /037 ^ . | A-2@ch/037 /037 /037 ^ | A-2@ch/037 ^ A-2@ch/037 ^
end
phrase arp_j
A-2@ch/047 /047 /047 ^ | A-2@ch/047 /047 ^ . | A-2@ch/047 /047 /047 ^ | A-2@ch/047 ^ A-2@ch/047 ^
end
phrase arp_m7          # a slower, softer arpeggio for the calm sections
A-2@ch/C14 /037 /037 /037 | /037 /037 /037 /037 | /EB1 /037 /037 /EB1 | /037 /037 /EB1 ^
end
phrase arp_j7
A-2@ch/C14 /047 /047 /047 | /047 /047 /047 /047 | /EB1 /047 /047 /EB1 | /047 /047 /EB1 ^
end

# ---- piano (broken chords), written on A minor --------------------------------------
phrase piano_m @ep
A-2 . E-3 . | C-3 . E-3 . | A-2 . E-3 . | C-3 . B-2 .
end
phrase piano_j @ep
A-2 . E-3 . | C#3 . E-3 . | A-2 . E-3 . | C#3 . B-2 .
end

# ---- the lead hook, over Am F C G -----------------------------------------------------
phrase ha1 @ld
E-3 . . D-3 | . . C-3 . | A-2 . . . | C-3 . D-3 .
end
phrase ha2 @ld
C-3 . . A-2 | . . C-3 . | F-2 . /463 /463 | /463 /463 G-2 .
end
phrase ha3 @ld
G-2 . . E-2 | . . G-2 . | C-3 . /463 /463 | D-3 . E-3 .
end
phrase ha4 @ld
D-3 . /463 /463 | /463 /463 /463 /463 | B-2 . . . | G-2 . B-2 .
end
phrase hook_a
*ha1 *ha2 *ha3 *ha4
end
phrase hb1 @ld
E-3 . . G-3 | . . E-3 . | D-3 . C-3 . | D-3 . /463 /463
end
phrase hb2 @ld
C-3 . /463 /463 | /463 /463 A-2 . | C-3 . . . | F-3/310 /300 /463 /463
end
phrase hb3 @ld
E-3 . . D-3 | . . C-3 . | G-2 . /463 /463 | /463 /463 /463 /463
end
phrase hb4 @ld
B-2 . . C-3 | . . D-3 . | /463 /463 /463 /463 | /601 /601 /601 /601
end
phrase hook_b
*hb1 *hb2 *hb3 *hb4
end
phrase hook_low @ld    # the hook's first bar an octave down, for the calm section
E-2/C20 . . D-2 | . . C-2 . | A-1 . /442 /442 | /442 /442 /442 /442
end
phrase answer @ld      # a falling answer phrase with slides
A-2/C24 . . . | G-2/501 /501 . . | E-2 . . . | D-2/501 /501 /501 /501
end

# ---- the voice ---------------------------------------------------------------------------
phrase vompa
C-3@vo .5
end
phrase vompa_low
A-2@vo .5
end
phrase chops          # "vom-vom-pa-pa-vompa!" cut from the one sample with sample offsets
C-3@vo . ^ C-3@vo | . ^ C-3@vo/915 ^ | C-3@vo/915 ^ C-3@vo . | . . . .
end

# ======================================================================================
pattern intro_a        # beatless: a pad swells, a drone, the voice with its echo
ch0: *Xq .15 | .16 | .8
ch1: A-1@sb/C00 /A10 /A10 /A10 /A10 /A10 /A10 /A10 .14 | F-1@sb .17
ch2: A-2@pm/C00 /A10 /A10 /A10 /A10 /A10 /A10 /A10 .14 | F-2@pj .17
ch3: .8 C-3@vo/C28 . . . . /C14 C-3/915 . . /C0A C-3/915 .5 | .6 A-2@vo/C20 . . . . . /C10 A-2/915 .2
fx 0 3 F84
rows 40
end

pattern intro_b        # the beat comes in over the title card
ch0: *h . . . *H . . . *h . . . *H . . . | *K . *H . . . *H . *K . *H . . . *H .
ch0: *beat_a | *K . *H . | *S . *S *Sg | *S2 *S . *S2 | *S3 *S3 *S3 *S3
ch1: *sub_long | *sub_long-4 | *bass_root+3 | *bass_root-2
ch2: *pad_m | *pad_j-4 | *pad_j+3 | *pad_j-2
ch3: .16 | .16 | *arp_j+3 | C-2@rs/C08 /104 /A10 /104 | /A10 /104 /A10 /104 | /A10 /104 /A20 /104 | /A20 /104 /A20 ^
end

pattern groove1_a
ch0: *beat_crash | *beat_a | *beat_a | *beat_b
ch1: *bass_funk | *bass_funk-4 | *bass_funk+3 | *bass_funk-2
ch2: *pad_m | *pad_j-4 | *pad_j+3 | *pad_j-2
ch3: *arp_m | *arp_j-4 | *arp_j+3 | *arp_j-2
end

pattern groove1_b      # the hook enters; three bars, the third holds on G
ch0: *beat_a | *beat_b | *beat_fill
ch1: *bass_funk | *bass_funk-4 | *bass_gallop-2
ch2: *ha1 *ha2 *ha4
ch3: *arp_m | *arp_j-4 | *arp_j-2
rows 48
end

pattern interlude      # Dm F E: piano, sub and swung hats, no kick
ch0: *hats_swing | *hats_swing | *hats_swing
ch1: *sub_long+5 | *sub_long-4 | *sub_fade-5
ch2: *piano_m-7 | *piano_j-4 | *piano_j-5
ch3: *swell_m-7 | *swell_j-4 | *swell_j-5
rows 48
end

pattern groove2_a      # under the landscape: driving bass, the hook in its second form
ch0: *beat_crash | *beat_b | *beat_a
ch1: *bass_gallop | *bass_gallop-4 | *bass_gallop+3
ch2: *hb1 *hb2 *hb3
ch3: *arp_m | *arp_j-4 | *arp_j+3
rows 48
end

pattern groove2_b      # G then E: the turn towards the break; jumps into row 2 of the build
ch0: *beat_a | *beat_fill
ch1: *bass_gallop-2 | *bass_gallop-5
ch2: *answer | *pad_j-5
ch3: *arp_j-2 | *arp_j-5
rows 32 next 2
end

pattern build_drop     # rows 2-31: the build on E, the voice from row 30; rows 32-33 hold it alone; the drop lands on row 34
ch0: . . | *S . . . *S . . . *S . . . *S . *S . | *S . *S . *S *S *S *S *S2 *S2 *S2 *S2 *S3 *S3
ch0: ^ . | *four_crash
ch1: . . | E-1@bs/C18 . E-1/EA4 . E-1/EA4 . E-1/EA4 . E-1/EA4 . E-1/EA4 . E-1/EA4 . E-1/EA4 .   # same sample: the volume climbs
ch1: E-1/EA2 E-1/EA2 E-1/EA2 E-1/EA2 E-1/EA2 E-1/EA2 E-2/EA1 E-2 E-2 E-2 E-2 E-2 E-2 E-2
ch1: ^ . | *bass_roll
ch2: . . | E-2@pj/C00 /A10 /A10 /A10 /A10 /A10 /A10 /A10 /A10 /A10 /A10 /A10 . . . . | .12
ch2: C-3@vo . | /F0E . | *stab_m
ch3: . . | C-1@rs/C04 /104 /104 /104 /A10 /104 /104 /104 /A10 /104 /104 /104 /A10 /104 /104 /104
ch3: /A10 /106 /106 /106 /A20 /106 /106 /106 /A20 /108 /108 /108 /A30 /108 | ^ . | *hats16
fx 34 0 F06
rows 50
end

pattern drop_a         # F C
ch0: *four | *four
ch1: *bass_roll-4 | *bass_roll+3
ch2: *stab_j-4 | *stab_j+3
ch3: *hats16 | *hats16
rows 32
end

pattern drop_b         # G Am, the voice over the turn
ch0: *four | *four_fill
ch1: *bass_roll-2 | *bass_gallop
ch2: *stab_j-2 | *vompa . . *vompa_low . .
ch3: *hats16 | *hats16
rows 32
end

pattern drop_c         # F C with the hook's first half over the kick
ch0: *four_crash | *four
ch1: *bass_roll-4 | *bass_roll+3
ch2: *ha2 *ha3
ch3: *hats16 | *hats16
rows 32
end

pattern drop_d         # G E, then the figure begins to fade
ch0: *four | *four_fill
ch1: *bass_roll-2 | *bass_gallop-5
ch2: *ha4 | *stab_j-5
ch3: *hats16 | *hats16
rows 32
end

pattern fade_out       # F E: drums gone, the pad and the voice fade with the picture
ch0: *Xq .15 | .16
ch1: *sub_long-4 | *sub_fade-5
ch2: *pad_j-4 | E-2@pj . . . | . . . . | /A01 /A01 /A01 /A01 | /A01 /A01 /A01 /A01
ch3: .4 C-3@vo/C20 .5 C-3/915 .2 /C10 C-3/915 | .16
rows 32
end

pattern peak_a         # the second peak: full groove, hook, arpeggios
ch0: *beat_crash | *beat_b | *beat_c | *beat_fill
ch1: *bass_gallop | *bass_gallop-4 | *bass_gallop+3 | *bass_gallop-2
ch2: *hook_a
ch3: *arp_m | *arp_j-4 | *arp_j+3 | *arp_j-2
end

pattern peak_b
ch0: *beat_crash | *beat_b | *beat_fill
ch1: *bass_funk | *bass_funk-4 | *bass_gallop+3
ch2: *hb1 *hb2 *hb3
ch3: *arp_m | *arp_j-4 | *arp_j+3
rows 48
end

pattern peak_chops     # G Am with the voice cut up over half-time drums
ch0: *half | *half
ch1: *bass_off-2 | *bass_off
ch2: *pad_j-2 | *pad_m
ch3: *chops | *chops
rows 32
end

pattern peak_c         # F C: four to the floor under the hook
ch0: *four_crash | *four
ch1: *bass_gallop-4 | *bass_gallop+3
ch2: *ha2 *ha3
ch3: *arp_j-4 | *arp_j+3
rows 32
end

pattern peak_end       # G E and down into the calm
ch0: *beat_a | *K . *H . | *S . *H . | *K . . . | . . . .
ch1: *bass_funk-2 | *sub_fade-5
ch2: *answer | E-2@pj . . . | /A01 /A01 /A01 /A01 | /A01 /A01 /A01 /A01 | /A01 /A01 /A01 /A01
ch3: *arp_j-2 | *arp_j7-5
rows 32
end

pattern calm_a         # F C: piano and a soft arpeggio under the pages
ch0: *hats8 | *hats8
ch1: *sub_long-4 | *sub_long+3
ch2: *piano_j-4 | *piano_j+3
ch3: *arp_j7-4 | *arp_j7+3
rows 32
end

pattern calm_b         # Dm Am, the hook's first bar sung low
ch0: *hats8 | *hats_swing
ch1: *sub_long+5 | *sub_long
ch2: *hook_low-7 | *hook_low
ch3: *arp_m7-7 | *arp_m7
rows 32
end

pattern calm_c         # F E, rising into the finale
ch0: *hats8 | . . . . | C-3@tm/C20 /204 A-2@tm/C28 /204 | F-2@tm/C30 /204 D-2@tm/C38 /204 | *S2 *S2 *S3 *S3
ch1: *sub_long-4 | *sub_fade-5
ch2: *piano_j-4 | E-2@pj/C10 /A10 /A10 /A10 | /A10 /A10 /A10 /A10 | /A20 /A20 /A20 /A20 | /A20 /A20 /A20 .
ch3: *arp_j7-4 | C-1@rs/C06 /104 /104 /104 | /A10 /106 /106 /106 | /A20 /108 /108 /108 | /A30 /10A /10A ^
rows 32
end

pattern finale_in      # the logo flies in: crash, the voice, half-time
ch0: *X . . . | . . . . | *K . . . | . . . . | *half
ch1: A-1@sb/E2C /E13 /E13 /E13 | /E13 .11 | *bass_off-4   # the sub winds up to pitch
ch2: *vompa .10 | *pad_j-4
ch3: .4 C-3@vo/C18 .11 | *arp_j-4
rows 32
end

pattern finale_a       # the full groove once more, hook in the lead
ch0: *beat_crash | *beat_b | *beat_a | *beat_fill
ch1: *bass_funk | *bass_funk-4 | *bass_funk+3 | *bass_gallop-2
ch2: *hook_a
ch3: *arp_m | *arp_j-4 | *arp_j+3 | *arp_j-2
end

pattern finale_drop    # four to the floor with the stabs
ch0: *four_crash | *four | *four | *four_fill
ch1: *bass_roll | *bass_roll-4 | *bass_roll+3 | *bass_gallop-2
ch2: *stab_m | *stab_j-4 | *stab_j+3 | *vompa . . *vompa_low . .
ch3: *hats16 | *hats16 | *hats16 | *hats16
end

pattern finale_b       # the hook's second form over four to the floor
ch0: *four_crash | *four | *four | *four_fill
ch1: *bass_gallop | *bass_gallop-4 | *bass_gallop+3 | *bass_gallop-2
ch2: *hook_b
ch3: *arp_m | *arp_j-4 | *arp_j+3 | *arp_j-2
end

pattern finale_break   # a breather: piano, sub and the voice chopped
ch0: *hats_swing | *hats_swing | *half | *beat_fill
ch1: *sub_long | *sub_long-4 | *sub_long+3 | *bass_gallop-2
ch2: *piano_m | *piano_j-4 | *piano_j+3 | *piano_j-2
ch3: *chops | *arp_j7-4 | *chops | *arp_j-2
end

pattern finale_last    # the last peak: the hook over the chord stabs
ch0: *beat_crash | *beat_c | *beat_b | *beat_fill
ch1: *bass_gallop | *bass_gallop-4 | *bass_gallop+3 | *bass_gallop-2
ch2: *hook_b
ch3: *stab_m | *stab_j-4 | *stab_j+3 | *stab_j-2
end

pattern outro          # winding down: the drums thin out, the pad stays
ch0: *beat_crash | *half | *hats8 | *hats8
ch1: *bass_funk | *bass_root-4 | *sub_long+3 | *sub_long-2
ch2: *hook_low | *pad_j-4 | *pad_j+3 | *pad_j-2
ch3: *arp_m | *arp_j7-4 | *arp_j7+3 | *arp_j7-2
end

pattern ending         # the last chord, slowing down, then on to the groove again
ch0: *X . . . | . . . . | . . . . | . . . .
ch1: A-1@sb . . . | . . /E22 /E22 | /E24 /E24 /E24 /E24 | /E28 /E28 /E2F ^   # and winds down
ch2: A-2@pm . . . | . . . . | /A01 /A01 /A01 /A01 | /A01 /A02 /A02 ^
ch3: *vompa_low /F07 /F08 | /F0A /F0C /F10 /F14 | /F18 /F1F /F06 /B02
rows 16
end

order intro_a intro_b groove1_a groove1_b interlude groove2_a groove2_b build_drop
order drop_a drop_b drop_c drop_d fade_out
order peak_a peak_b peak_chops peak_c peak_end
order calm_a calm_b calm_c
order finale_in finale_a finale_drop finale_b finale_break finale_last outro ending
restart 2
)SONG";
