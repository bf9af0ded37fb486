#!/bin/sh
# A stand-in for the user's editor in screen tests, run by Kinloom as
# "sh fake_editor.sh DIR EDITFILE". Run number n keeps what it was given
# in DIR/seen.n and, when DIR/edit.n exists, puts that file's text in its
# place (else it leaves the file as it was, as a user who quits would).
dir=$1
file=$2
n=1
while [ -e "$dir/seen.$n" ]; do n=$((n + 1)); done
cp "$file" "$dir/seen.$n"
if [ -e "$dir/edit.$n" ]; then cp "$dir/edit.$n" "$file"; fi
