#!/usr/bin/env bash
# Makes the seed corpus for split_fuzz in DIR from the bundled example record file: the whole
# file and variants of it that reach the splitter's branches. Every seed begins with the choice
# byte (and, in selective mode, the requested channels) that split_fuzz.cpp reads first.
set -euo pipefail
out=${1:?usage: make_seeds.sh DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
src=$root/examples/station.v2
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Choice bytes: bit 0 selective, bit 1 real interpreter, bit 2 trace level 1, bits 3-4 the
# count of requested channels less one, bit 5 a small disk, bit 6 a name of its own for the
# record file, bit 7 a date of its own; then two bytes (low first) for each requested channel,
# with a small disk two bytes for the room left on it, with a name of its own the 12 bytes of
# the name, and with a date of its own 7 bytes: year - 1900 (two bytes), month - 1, day - 1,
# hour, minute, second.
ALL='\x00'
ALL_RUN='\x02'
ALL_TRACE='\x06'
SEL_2='\x01\x02\x00'
SEL_3_1='\x09\x03\x00\x01\x00'
SEL_123_RUN='\x13\x01\x00\x02\x00\x03\x00'
SEL_0='\x01\x00\x00'
FULL_AT_100='\x20\x64\x00'
FULL_AT_5000_RUN='\x22\x88\x13'
FULL_SEL_2='\x21\x02\x00\x00\x04'
NAME_LOWER='\x40station.v2  '
NAME_DIR='\x42sub\\st.v2   '
NAME_WILD='\x40st?tion.*  '
NAME_DRIVE='\x41\x01\x00c:\\x/y.v2  '
DATE_1979_RUN='\x82\x4f\x00\x0b\x1e\x17\x3b\x3b'
DATE_2108_RUN='\x82\xd0\x00\x00\x00\x00\x00\x00'
DATE_2000_NAME='\xc2x.v2        \x64\x00\x01\x1c\x0c\x00\x01'

# Fault bytes, which seed() puts after the choice's first byte: bits 0-1 the operation that
# fails (1 a write, 2 a close, 3 an opening for writing), bit 2 in a file the run opens (the
# report, a command's output file) rather than one it makes new (a channel file), bit 3 every
# opening, not only the first, bits 4-7 the error (of the operation's list in split_fuzz.cpp);
# then the file's number in the order first made or opened, from 0, and for a write two bytes
# (low first): the byte of the file where its writes begin to fail.
NO_FAULT='\x00'
WRITE_CHAN2_AT_500_FULL='\x01\x01\xf4\x01'
WRITE_CHAN1_AT_0_FBIG='\x11\x00\x00\x00'
WRITE_CHAN3_AT_4000_EIO='\x21\x02\xa0\x0f'
WRITE_REPORT_AT_100_EIO='\x25\x00\x64\x00'
CLOSE_CHAN3_EIO='\x02\x02'
CLOSE_CHAN1_FULL='\x12\x00'
OPEN_CHAN2_REFUSED='\x0b\x01'
OPEN_CHAN1_ONCE_NO_FDS='\x33\x00'
OPEN_REPORT_REFUSED='\x07\x00'
OPEN_FD_OUTPUT_REFUSED='\x07\x01'

# seed NAME CHOICE BODY [FAULT]: one seed file, the choice bytes with the fault bytes (none by
# default) after the first, followed by the body file.
seed() { { printf "${2:0:4}${4:-$NO_FAULT}${2:4}"; cat "$3"; } >"$out/$1"; }

# Edits a line of one block: block number, line inside the block, then awk statements on $0;
# put(from, text) writes text over the 1-based columns from..from+length(text)-1 of $0.
edit() {
  awk -v blk="$1" -v ln="$2" '
    function put(from, text) {
      while (length($0) < from + length(text) - 1) $0 = $0 " "
      $0 = substr($0, 1, from - 1) text substr($0, from + length(text))
    }
    BEGIN { b = 1; i = 0 }
    { ++i; if (b == blk && i == ln) { '"$3"' } print; if (substr($0, 1, 2) == "/&") { ++b; i = 0 } }' "$src"
}

cp "$src" "$tmp/whole"
for c in ALL ALL_RUN ALL_TRACE SEL_2 SEL_3_1 SEL_123_RUN SEL_0 FULL_AT_100 FULL_AT_5000_RUN FULL_SEL_2 \
  NAME_LOWER NAME_DIR NAME_WILD NAME_DRIVE DATE_1979_RUN DATE_2108_RUN DATE_2000_NAME; do
  seed "whole_$c" "${!c}" "$tmp/whole"
done

# Each channel block alone.
for k in 1 2 3; do
  awk -v k="$k" 'BEGIN { b = 1 } b == k { print } substr($0, 1, 2) == "/&" { ++b }' "$src" >"$tmp/block$k"
  seed "block${k}_all" "$ALL" "$tmp/block$k"
  seed "block${k}_sel2" "$SEL_2" "$tmp/block$k"
done

# CRLF line ends; no end on the last line; an empty line and a short tail after the last block.
sed 's/$/\r/' "$src" >"$tmp/crlf"
seed crlf_all "$ALL_RUN" "$tmp/crlf"
seed crlf_sel "$SEL_3_1" "$tmp/crlf"
head -c -1 "$src" >"$tmp/noeol"
seed noeol "$ALL" "$tmp/noeol"
{ cat "$src"; echo; echo "a tail of"; echo "two lines"; } >"$tmp/tail"
seed tail "$ALL" "$tmp/tail"

# Cut at a few offsets: inside the first header, inside a data part, inside later blocks.
for n in 0 1 40 700 1500 4000 4620 9000 13000; do
  head -c "$n" "$src" >"$tmp/cut$n"
  seed "cut${n}" "$ALL" "$tmp/cut$n"
done
seed cut9000_sel "$SEL_3_1" "$tmp/cut9000"

# Volume words: lower and mixed case, a bad word in the first and in a later block.
sed 's/^CORRECTED/corrected/' "$src" >"$tmp/lower"
seed lower "$ALL" "$tmp/lower"
edit 2 1 '$0 = "Corrected" substr($0, 10)' >"$tmp/mixed"
seed mixed "$ALL_RUN" "$tmp/mixed"
edit 1 1 '$0 = "CORECTED" substr($0, 10)' >"$tmp/badvol1"
seed badvol1 "$ALL" "$tmp/badvol1"
edit 3 1 '$0 = "ACCELEROGRAM"' >"$tmp/badvol3"
seed badvol3 "$ALL" "$tmp/badvol3"

# The station-channel fields (columns 6-7 and 28-30 of header line 8): blanks, letters, signs.
edit 1 8 'put(28, "   ")' >"$tmp/sta_blank3"
seed sta_blank3 "$ALL" "$tmp/sta_blank3"
edit 1 8 'put(6, "  "); put(28, "   ")' >"$tmp/sta_blank_both"
seed sta_blank_both "$SEL_0" "$tmp/sta_blank_both"
edit 2 8 'put(28, "0x2")' >"$tmp/sta_letter"
seed sta_letter "$ALL" "$tmp/sta_letter"
edit 1 8 'put(6, "ab")' >"$tmp/sta_letter2"
seed sta_letter2 "$ALL" "$tmp/sta_letter2"
edit 1 8 'put(28, "-12")' >"$tmp/sta_negative"
seed sta_negative "$ALL" "$tmp/sta_negative"
edit 2 8 'put(28, "001")' >"$tmp/sta_twice"
seed sta_twice "$ALL" "$tmp/sta_twice"
edit 1 8 '$0 = substr($0, 1, 20)' >"$tmp/sta_short"
seed sta_short "$ALL" "$tmp/sta_short"

# Volumes 0, 1 and 3: the word of header line 1, and the station-channel line moved from header
# line 8 to where the volume holds it (7 for volume 1, 9 for volume 3) by swapping two lines.
volume() {
  awk -v word="$1" -v at="$2" 'BEGIN { i = 0 } { ++i } i == 1 { sub(/^CORRECTED/, word) }
    at != 8 && i == (at < 8 ? at : 8) { held = $0; next }
    at != 8 && i == (at < 8 ? 8 : at) { print; print held; next }
    { print } substr($0, 1, 2) == "/&" { i = 0 }' "$src"
}
volume RAW 8 >"$tmp/vol0"
volume UNCORRECTED 7 >"$tmp/vol1"
volume RESPONSE 9 >"$tmp/vol3"
for v in 0 1 3; do
  seed "vol${v}_all" "$ALL_RUN" "$tmp/vol$v"
  seed "vol${v}_sel" "$SEL_2" "$tmp/vol$v"
done

# Long lines: a header and a data line past 80 characters, and a block with no end line.
long=$(printf '%0200d' 0)
edit 1 3 '$0 = $0 "'"$long"'"' >"$tmp/long_header"
seed long_header "$ALL" "$tmp/long_header"
edit 1 20 '$0 = $0 "'"$long"'"' >"$tmp/long_data"
seed long_data "$ALL_TRACE" "$tmp/long_data"
awk 'substr($0, 1, 2) != "/&" || ++n < 3' "$src" >"$tmp/no_end"
seed no_end "$ALL" "$tmp/no_end"

# Twelve short channels, so that several channel files are filled on workers at once.
awk 'BEGIN { b = 1; i = 0 } b == 1 { ++i; line[i] = $0 } substr($0, 1, 2) == "/&" { ++b }
  END {
    for (k = 1; k <= 12; ++k) {
      for (j = 1; j <= 13; ++j)
        print (j == 8 ? sprintf("%s%03d%s", substr(line[8], 1, 27), k, substr(line[8], 31)) : line[j])
      print line[i]
    }
  }' "$src" >"$tmp/twelve"
seed twelve "$ALL" "$tmp/twelve"

# The disk fails one write, close or opening for writing.
for f in WRITE_CHAN2_AT_500_FULL WRITE_CHAN1_AT_0_FBIG WRITE_CHAN3_AT_4000_EIO WRITE_REPORT_AT_100_EIO \
  CLOSE_CHAN3_EIO CLOSE_CHAN1_FULL OPEN_CHAN2_REFUSED OPEN_CHAN1_ONCE_NO_FDS OPEN_REPORT_REFUSED; do
  seed "fault_$f" "$ALL" "$tmp/whole" "${!f}"
done
seed fault_OPEN_FD_OUTPUT_REFUSED "$ALL_RUN" "$tmp/whole" "$OPEN_FD_OUTPUT_REFUSED"
seed fault_crlf_WRITE_CHAN3 "$SEL_3_1" "$tmp/crlf" "$WRITE_CHAN3_AT_4000_EIO"
seed fault_no_end_WRITE_CHAN3 "$ALL" "$tmp/no_end" "$WRITE_CHAN3_AT_4000_EIO"
seed fault_twelve_WRITE_CHAN7 "$ALL" "$tmp/twelve" '\x01\x06\x20\x03'
seed fault_twelve_CLOSE_CHAN5 "$ALL_RUN" "$tmp/twelve" '\x22\x04'
seed fault_twelve_OPEN_CHAN9 "$ALL" "$tmp/twelve" '\x03\x08'
seed fault_twelve_FULL "$FULL_AT_5000_RUN" "$tmp/twelve" '\x01\x02\x00\x02'
