// Navigation between persons and families, the short texts of events and
// the one-line descriptions of persons, and the normalisation of person and
// family records read from a GEDCOM file.
//
// Persons and families are tied together only by the keys in their link
// lines: a person's FAMC lines name the families in which it is a child,
// its FAMS lines those in which it is a spouse or parent; a family's HUSB,
// WIFE and CHIL lines name its persons. Records behind links are fetched
// through the record cache, where a link to a missing record is a fatal
// stop: the program keeps links and records in step.
//
// The trees returned here belong to the record cache: a later lookup in the
// same cache may drop them unless their element is locked.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gedlib/node.h"

// ---------------------------------------------------------------------
// Following links. Each gives the record's tree, or null when the link line
// is missing; a null argument gives null.

NODE indi_to_famc(NODE indi);       // the family of the first FAMC line
NODE fam_to_husb(NODE fam);         // the person of the first HUSB line
NODE fam_to_wife(NODE fam);         // the person of the first WIFE line
NODE fam_to_first_chil(NODE fam);   // the person of the first CHIL line
NODE fam_to_last_chil(NODE fam);    // the person of the last CHIL line
NODE indi_to_fath(NODE indi);       // husband of the family of birth
NODE indi_to_moth(NODE indi);       // wife of the family of birth
// The child listed just before / just after the person in its family of
// birth; null for the first / last child and when the person is not listed
// there. A person listed twice is taken at its first listing.
NODE indi_to_prev_sib(NODE indi);
NODE indi_to_next_sib(NODE indi);

// The tag of the spouse lines of a person in a family: WIFE for a man,
// HUSB for a woman. For a person whose sex is not known, the other side of
// the family from the line that names the person: WIFE when the family's
// first HUSB line is this person, else HUSB (so nobody is their own
// spouse).
std::string_view spouse_tag(NODE fam, NODE indi);
// The same from the person's sex code and cross-reference, for callers
// that look other records up (and may lose the person's tree from the
// cache) between families.
std::string_view spouse_tag(NODE fam, int sex, std::string_view xref);
// The spouse line of a person in a family: the first line with the
// person's spouse tag. Null when the family has no such line or either
// argument is null.
NODE fam_to_spouse_line(NODE fam, NODE indi);

// The record key in a link line's value ("I12" for "@I12@").
std::string link_key(NODE line);
// The keys of every line with tag among node's lines, in record order
// (empty for a null node). Taking the keys first lets a caller look the
// records up without holding on to node's tree.
std::vector<std::string> link_keys(NODE node, std::string_view tag);
// The key of the first line with tag, "" when there is none.
std::string first_link_key(NODE node, std::string_view tag);
// The number in a record key: the decimal digits after its type letter
// ("I12" gives 12); 0 when there are none. Digits past the ninth
// significant one are passed over, so the number always fits.
int key_number(std::string_view key);

// The identifier shown for a record: the value of its first REFN line when
// that line has one, otherwise the record's key without '@' signs. A null
// record is a fatal stop.
std::string key_of_record(NODE node);

// ---------------------------------------------------------------------
// Names and events. tt is a translation table (null for none); texts marked
// "through tt" are translated with an output bound of 512 characters
// including the terminating zero, so at most 511 come out.

// The display name: the first NAME line's value with the surname in
// capitals and given names first, at most len characters. "NO NAME" for a
// null person and for one whose first NAME line is missing or empty.
std::string indi_to_name(NODE indi, const trantable* tt, int len);

// "date, place", "date" or "place" from the event's first DATE and first
// PLAC sub-lines (a line without a value counts as absent), shortened when
// shrt is set, through tt. nullopt when there is neither (after
// shortening, when both shorten to nothing).
std::optional<std::string> event_to_string(NODE event, const trantable* tt, bool shrt);
// head, then the event text of node's first sub-line with tag, ending in a
// full stop, cut to len characters. nullopt for a null node, no such line
// or no event text.
std::optional<std::string> indi_to_event(NODE node, const trantable* tt, std::string_view tag,
                                         std::string_view head, int len, bool shrt);
// The value of the event's first DATE line through tt, shortened to its
// year when shrt is set; nullopt without a DATE line (or a year).
std::optional<std::string> event_to_date(NODE event, const trantable* tt, bool shrt);
// The year of the event's first DATE line, as event_to_date(event,
// nullptr, true) gives it, seen in the line's value.
std::optional<std::string_view> event_year(NODE event);
// The value of the event's first PLAC line, not translated, shortened when
// shrt is set; nullopt without a PLAC line.
std::optional<std::string> event_to_plac(NODE event, bool shrt);

// The year of a date: the first run of exactly three or four digits (of a
// run longer than six digits only the first six count). nullopt for a date
// of at most three characters and when there is no such run.
std::optional<std::string> shorten_date(std::string_view date);
// The same, seen in date.
std::optional<std::string_view> year_of(std::string_view date);
// The last comma-separated part of a place, white space before it skipped,
// replaced by its place abbreviation when there is one; the whole place
// when nothing follows the last comma.
std::string shorten_plac(std::string_view plac);

// ---------------------------------------------------------------------
// Person descriptions for lists, through the display table.

// Name, the first event that gives a text (the family's marriage when fam
// is given, then the person's birth, christening, death and burial) and,
// when keyflag is set, the identifiers of the person and the family; at
// most len characters. A null person is described as "Spouse unknown".
std::string indi_to_list_string(NODE indi, NODE fam, int len);

// The descriptions (66 characters wide) of the children of a family, in
// the order of its CHIL lines; *pnum gets their number and *pkeys (when
// given) their keys ("I12"). Empty with *pnum 0 for a null family and one
// without children. A CHIL line naming a missing person is a fatal stop.
std::vector<std::string> get_child_strings(NODE fam, int* pnum, std::vector<std::string>* pkeys);

// ---------------------------------------------------------------------
// Import normalisation

// Record type codes.
inline constexpr int REC_INDI = 0;
inline constexpr int REC_FAM = 1;
inline constexpr int REC_SOUR = 2;
inline constexpr int REC_EVEN = 3;
inline constexpr int REC_OTHR = 4;

// Prepares one level-0 record read from a GEDCOM file for storing: sets
// *ptype to its type code and returns the record to store, or null when it
// is to be skipped (HEAD and TRLR, type 0; a person without a NAME line; a
// family without HUSB, WIFE and CHIL lines, each reported in the
// standard-output window). A person's lines are regrouped in place as its
// first NAME line, every other line in record order, its FAMC lines, its
// FAMS lines; a family's as its first HUSB line, its first WIFE line, every
// other line, its CHIL lines. The result is node itself; the caller keeps
// ownership of node whatever the result.
NODE node_to_node(NODE node, int* ptype);
