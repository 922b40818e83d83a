#!/usr/bin/env bash
# Makes the seed corpus for run_fuzz in DIR: a few whole runs, each a directory and a command
# line in the layout that run_fuzz.cpp reads (the flags byte, the files, the command words).
set -euo pipefail
out=${1:?usage: make_run_seeds.sh DIR}
mkdir -p "$out"

# Flags: bits 0-1 the trace level, bit 2 a trace word at the end, bit 3 one thread, bits 4-7 the
# count of command words. Files: a count, then name (an index of kNames) and kind for each; a
# station (kind 0) takes a block count less one and two bytes a block (bits 0-1 volume, bits 2-4
# data lines; the station-channel number). Words: kind + 6 x the index within the kind.
A_V2='\x00\x00\x02\x0e\x01\x0e\x02\x0e\x03'   # a.v2: three volume 2 blocks, channels 1 to 3
B_V2='\x01\x00\x01\x0e\x04\x0e\x05'           # B.V2: channels 4 and 5
ST_V1='\x02\x20\x00\x0d\x01'                  # st.v1, CRLF line ends: channel 1
SUB_E='\x06\x00\x00\x0e\x07'                  # sub/e.v2: channel 7
seed() { printf "$2" >"$out/$1"; }

seed one_file       "\x10\x01${A_V2}\x00"                        # a.v2
seed one_file_trace "\x1d\x01${A_V2}\x00"                        # a.v2 ktest=1, one thread
seed wildcard_3     "\x17\x03${A_V2}${B_V2}${ST_V1}\x01"         # *.v2 ktest=3
seed all_files      "\x16\x02${A_V2}${ST_V1}\x0d"                # * (work files too) ktest=2
seed chan_words     "\x30\x01${A_V2}\x00\x02\x08"                # a.v2 chan001 chan2
seed chan_missing   "\x20\x01${A_V2}\x00\x0e"                    # a.v2 chan03: not in the file
seed sub_pattern    "\x10\x02${SUB_E}${A_V2}\x1f"                # sub/*.v2
seed work_files     "\x15\x05${A_V2}\x08\x01\x05stale\x09\x03\x0d\x01\x03a.v\x0b\x03\x01" # *.v2 ktest=1 among stale work files
seed chan_exists    "\x10\x02${A_V2}\x19\x01\x03old\x00"         # a.v2 over an existing chan001.v2
seed marker_dir     "\x10\x02${A_V2}\x08\x02\x00"                # a.v2 where SplitWas.bad is a directory
seed report_dir     "\x10\x02${A_V2}\x09\x02\x00"                # a.v2 where Tessaron.log is a directory
seed help_marker    "\x10\x01\x08\x01\x06Marker\x04"             # --help beside an old marker
seed list_csv       "\x20\x01${A_V2}\x22\x00"                    # --list=csv a.v2
seed no_words       "\x00\x01${A_V2}"                            # tessaron alone
seed shell_list     "\x30\x03${A_V2}${B_V2}${ST_V1}\x00\x06\x0c" # a.v2 B.V2 st.v1
