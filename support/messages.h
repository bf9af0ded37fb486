// Every text Kinloom shows to the user by name, one constant each.
// Texts keep the escapes they are shown with.
#pragma once

// Defines the program's questions, refusals, confirmations and error reports as string constants
// for other code to print or format. Being `inline constexpr`, each pointer has one definition
// however many source files include the header. A text with % conversions is a printf-style
// format: it fixes the number, order and types of the arguments, so changing a conversion here
// means changing the calls that use it, because mismatched arguments are undefined behaviour. Some
// texts end in a newline and others do not, so a caller cannot treat the two sorts alike when it
// lays out lines.
inline constexpr const char* usage = "kinloom [-akrwf] [database]";
inline constexpr const char* idldir = "What directory holds the Kinloom database?";
inline constexpr const char* iddbse = "You must identify a database.";
inline constexpr const char* nodbse = "There is no Kinloom database in that directory.";
inline constexpr const char* crdbse = "Do you want to create a database there?";
// Takes one string, the database that could not be made. The backquote and apostrophe around it
// are plain characters of the text and need no escaping in a C++ literal.
inline constexpr const char* nocrdb = "Could not create the Kinloom database `%s'.";
inline constexpr const char* dbrepd =
    "The last session ended without closing the database; it has been repaired.";
inline constexpr const char* reremp = "Line %d: This line is empty; EOF?";
inline constexpr const char* rerlng = "Line %d: This line is too long.";
inline constexpr const char* rernlv = "Line %d: This line has no level number.";
inline constexpr const char* rerinc = "Line %d: This line is incomplete.";
inline constexpr const char* rerbln = "Line %d: This line has a bad link.";
inline constexpr const char* rernwt = "Line %d: This line needs white space before tag.";
inline constexpr const char* rerilv = "Line %d: This line has an illegal level.";
// Unlike the line complaints before it, this one concerns the record as a whole and takes no
// arguments.
inline constexpr const char* rerwlv = "The record begins at wrong level.";
inline constexpr const char* fileof = "The file is as positioned at EOF.";
inline constexpr const char* bademp = "The record is empty.";
// There is one text for each record kind whose first tag is fixed: INDI, FAM, SOUR and EVEN. The
// opening level 0 line decides what kind of record the rest is read as, so a wrong tag there
// spoils the whole record.
inline constexpr const char* badin0 = "The record does not begin with an INDI line.";
inline constexpr const char* badfm0 = "The record does not begin with a FAM line";
inline constexpr const char* badsr0 = "The record does not begin with a SOUR line";
inline constexpr const char* badev0 = "The record does not begin with an EVEN line";
// A level 0 line starts a record in GEDCOM, so a second one means that the text holds two records
// where one is expected.
inline constexpr const char* badmul = "The record contains multiple level 0 lines.";
inline constexpr const char* badnnm = "This person record does not have a name line.";
// GEDCOM sets the surname between slashes, as in John /Smith/. A NAME line can therefore be
// present, which satisfies badnnm, and still be refused here for its form.
inline constexpr const char* badenm = "This person record has bad GEDCOM name syntax.";
inline constexpr const char* badind = "You cannot edit the INDI line in a person record.";
// A FAMC line names a family in which the person is a child, and that family answers with a CHIL
// line. Changing one side by hand would leave the two records disagreeing, which is why link lines
// are refused in an edit.
inline constexpr const char* badfmc = "You cannot edit the FAMC line in a person record.";
// FAMS lines are the person's side of the spouse links; the family's side is its HUSB or WIFE
// line. A person may have several, one for each family, hence the plural.
inline constexpr const char* badfms = "You cannot edit the FAMS lines in a person record.";
// A parent stands in a family under HUSB or WIFE according to sex. Changing the sex in the
// person's record alone would contradict the line that the family already holds.
inline constexpr const char* badpsx = "You cannot change the sex of a parent.";
inline constexpr const char* badirf = "This person's REFN key is already in use.";
inline constexpr const char* badfam = "You cannot edit the FAM line in a family record.";
inline constexpr const char* badhsb = "You cannot edit the HUSB line in a family record.";
inline constexpr const char* badwif = "You cannot edit the WIFE line in a family record.";
// The other half of the rule for badfmc: CHIL lines are paired with FAMC lines in the children's
// records, so they have to change together.
inline constexpr const char* badchl = "You cannot edit the CHIL lines in a family record.";
inline constexpr const char* baddec = "Bad decimal number format.";
inline constexpr const char* badhex = "Bad hexidecimal number format.";
inline constexpr const char* norplc = "No replacement string on line.";
inline constexpr const char* badesc = "Bad escape format.";
inline constexpr const char* notabs = "Tabs not allowed in replacement string.";
inline constexpr const char* badlev = "Line %d: This line has a level number that is too large.";
// Reports the same condition as mndnon, but as an error and not as something mended. Both take one
// int, the line number.
inline constexpr const char* noname = "Line %d: Person defined here has no name.";
inline constexpr const char* misixr = "Line %d: The person defined here has no key.";
inline constexpr const char* misfxr = "Line %d: The family defined here has no key.";
inline constexpr const char* missxr = "Line %d: The source defined here has no key.";
inline constexpr const char* misexr = "Line %d: The event defined here has no key.";
inline constexpr const char* misrxr = "Line %d: The record defined here has no key.";
inline constexpr const char* matper = "Line %d: Person %s has an incorrect key.";
inline constexpr const char* matfam = "Line %d: Family %s has an incorrect key.";
inline constexpr const char* matsrc = "Line %d: Source %s has an incorrect key.";
inline constexpr const char* matevn = "Line %d: Event %s has an incorrect key.";
inline constexpr const char* matoth = "Line %d: Record %s has an incorrect key.";
inline constexpr const char* mulper = "Lines %d and %d: Person %s is multiply defined.";
inline constexpr const char* mulfam = "Lines %d and %d: Family %s is multiply defined.";
inline constexpr const char* mulsrc = "Lines %d and %d: Source %s is multiply defined.";
inline constexpr const char* mulevn = "Lines %d and %d: Event %s is multiply defined.";
inline constexpr const char* muloth = "Lines %d and %d: Record %s is multiply defined.";
inline constexpr const char* misval = "Line %d: This %s line is missing a value field.";
// The texts for undefined records take only a string and no line number, since a record that is
// not defined has no line of its own to point at. They cannot stand in for the "Line %d" formats
// around them.
inline constexpr const char* undper = "Person %s is referred to but not defined.";
inline constexpr const char* undfam = "Family %s is referred to but not defined.";
inline constexpr const char* undevn = "Event %s is referred to but not defined.";
inline constexpr const char* undsrc = "Source %s is referred to but not defined.";
inline constexpr const char* undrec = "Record %s is referred to but not defined.";
inline constexpr const char* mulfth = "Line %d: Person %s has multiple father links.";
inline constexpr const char* mulmth = "Line %d: Person %s has multiple mother links.";
inline constexpr const char* mulhsb = "Line %d: Family %s has multiple husband links.";
inline constexpr const char* mulwif = "Line %d: Person %s has multiple wife links.";
inline constexpr const char* unknam = "There is no one in the database with that name or key.";
inline constexpr const char* ifone = "Is this the person?  Select if so.";
inline constexpr const char* notone = "Please choose from among these persons.";
inline constexpr const char* entnam = "Do you want to enter another name?";
inline constexpr const char* idfbrs = "Please choose the family to browse to.";
inline constexpr const char* ntprnt = "This person is not a spouse or parent in any family.";
inline constexpr const char* ntchld = "This person is not a child in any family.";
inline constexpr const char* nofopn = "Could not open file %s.";
inline constexpr const char* idplst = "Please identify person or persons to browse to.";
inline constexpr const char* idpnxt = "Please identify next person to browse to.";
inline constexpr const char* idp2br = "Identify second person to browse to.";
inline constexpr const char* idfcop = "Please choose family create operation.";
inline constexpr const char* crtcfm = "Create a family with this person as a child.";
inline constexpr const char* crtsfm = "Create a family with this person as a spouse/parent.";
// The space after the question mark is part of the text, so anything written straight after it
// does not touch the mark.
inline constexpr const char* issnew = "Is this the new spouse? ";
inline constexpr const char* iscnew = "Is this the new child? ";
inline constexpr const char* idcbrs = "Please choose the child to browse to.";
inline constexpr const char* idhbrs = "Please choose the father/husband to browse to.";
inline constexpr const char* idwbrs = "Please choose the mother/wife to browse to.";
inline constexpr const char* idsbrs = "Please choose the spouse/parent to browse to.";
inline constexpr const char* idcrmv = "Please choose the child to remove from the family.";
inline constexpr const char* idsrmv = "Please choose the spouse/parent to remove from the family.";
inline constexpr const char* ids2fm = "Identify spouse/parent in second family, if known.";
inline constexpr const char* idc2fm = "Identify child in second family.";
inline constexpr const char* nocofp = "This person has no children in the database.";
inline constexpr const char* nofath = "This person's father is not in the database.";
inline constexpr const char* nomoth = "This person's mother is not in the database.";
inline constexpr const char* nospse = "This person has no spouse in the database.";
inline constexpr const char* noprnt = "This person's parents are not in the database.";
inline constexpr const char* noosib = "This person has no older sibling in the database.";
inline constexpr const char* noysib = "This person has no younger sibling in the database.";
inline constexpr const char* nohusb = "This family has no male spouse/parent in the database.";
inline constexpr const char* nowife = "This family has no female spouse/parent in the database.";
inline constexpr const char* nocinf = "There are no children in the database for this family.";
inline constexpr const char* hasnei = "This family has neither spouse/parent; can't remove.";
inline constexpr const char* twohsb = "Both families must have husbands/fathers.";
inline constexpr const char* twowif = "Both families must have wives/mothers.";
inline constexpr const char* ronlya = "The database is read only; you may not add records.";
inline constexpr const char* ronlye = "The database is read only; you may not change records.";
inline constexpr const char* mrkper = "Please mark a person first.";
inline constexpr const char* lstbot = "You are at the bottom of the list.";
inline constexpr const char* lsttop = "You are at the top of the list.";
inline constexpr const char* lstpad = "What persons or list do you want to add to the current list?";
inline constexpr const char* lstnew = "New persons were added to the current list.";
inline constexpr const char* lstnad = "No persons were added to the current list.";
inline constexpr const char* lstwht = "What should the name of this list be?";
inline constexpr const char* lstnon = "The current list is not named.";
inline constexpr const char* lstnam = "The current list is now named %s.";
inline constexpr const char* idpedt = "Who do you want to edit?";
inline constexpr const char* iredit = "Do you want to edit the person again?";
inline constexpr const char* cfpupt = "Do you really want to update this person?";
// Takes a string for the person, whereas gdfmod for a family is a fixed text. A call shared by
// both has to allow for that difference.
inline constexpr const char* gdpmod = "%s was modified in the database.";
inline constexpr const char* idspse = "Please identify one of the spouses.";
inline constexpr const char* idfbys = "Choose a family by selecting a spouse/parent.";
inline constexpr const char* fredit = "Do you want to edit the family again?";
inline constexpr const char* cffupt = "Do you really want to update this family?";
inline constexpr const char* gdfmod = "The family was modified in the database.";
inline constexpr const char* idredt = "Which source record do you want to edit?";
inline constexpr const char* ideedt = "Which event record do you want to edit?";
inline constexpr const char* idxedt = "What record do you want to edit?";
inline constexpr const char* rredit = "Do you want to edit the source again?";
inline constexpr const char* eredit = "Do you want to edit the event again?";
inline constexpr const char* xredit = "Do you want to edit the record again?";
inline constexpr const char* cfradd = "Do you really want to add this source to the database?";
inline constexpr const char* cfeadd = "Do you really want to add this event to the database?";
inline constexpr const char* cfxadd = "Do you really want to add this record to the database?";
inline constexpr const char* cfrupt = "Do you really want to update this source?";
inline constexpr const char* cfeupt = "Do you really want to update this event?";
inline constexpr const char* cfxupt = "Do you really want to update this record?";
inline constexpr const char* gdrmod = "The source was modified in the database.";
inline constexpr const char* gdemod = "The event was modified in the database.";
inline constexpr const char* gdxmod = "The record was modified in the database.";
// A starting record in GEDCOM form: each line is a level, a tag and perhaps a value, parted by
// real newlines, with none after the last line. It opens with its single level 0 SOUR line, as
// badsr0 and badmul demand, so keep that line first and alone at its level.
inline constexpr const char* rstr = "0 SOUR\n1 REFN\n1 TITL Title\n1 AUTH Author";  // user option SOURREC
// NAME and ROLE are at level 2 and so belong to the INDI line above them, while SOUR returns to
// level 1 and belongs to the event itself. The two spaces before each 2 only indent; the number
// sets the depth.
inline constexpr const char* estr = "0 EVEN\n1 REFN\n1 DATE\n1 PLAC\n1 INDI\n  2 NAME\n  2 ROLE\n1 SOUR";  // user option EVENREC
// Holds just a level 0 line and an empty REFN below it, since records outside the person, family,
// source and event kinds share no further fixed lines.
inline constexpr const char* xstr = "0 XXXX\n1 REFN";  // user option OTHRREC
inline constexpr const char* cfpadd = "Do you really want to add this person to the database?";
inline constexpr const char* gdpadd = "%s was added to the database.";
inline constexpr const char* idchld = "Please identify the child.";
inline constexpr const char* idprnt = "Identify one of the child's parents, if known.";
inline constexpr const char* idsbln = "Please identify one of the child's siblings.";
inline constexpr const char* cfcadd = "Do you really want to add this child to the family?";
// The new child goes in front of the one selected. With children A and B, choosing B gives A, new,
// B; no choice of an existing child can put the new one after B, so the mklast entry is needed as
// well.
inline constexpr const char* idcfam = "Select the child the new child precedes or select last.";
inline constexpr const char* mklast = "Place the child last in the family.";
inline constexpr const char* gdcadd = "%s was added as a child.";
inline constexpr const char* idsadd = "Identify spouse/parent to add to an existing family.";
// The sex decides whether the person is entered under HUSB or WIFE, so without it there is no line
// to write.
inline constexpr const char* nosex = "New spouse/parent has unknown sex; can't add to family.";
inline constexpr const char* idsinf = "Identify spouse/parent already in family, if known.";
inline constexpr const char* kchild = "Identify child already in family.";
inline constexpr const char* cfsadd = "Do you really want to add this spouse/parent to the family?";
inline constexpr const char* gdsadd = "%s was added as a spouse and/or parent.";
inline constexpr const char* idsps1 = "Identify a spouse/parent for the new family.";
inline constexpr const char* idsps2 = "Identify the second spouse/parent, if known.";
inline constexpr const char* unksex = "This person's sex is not known; can't make family.";
// A new family has one HUSB and one WIFE place, so two persons of the same sex would compete for
// one of them. If either sex is unknown, unksex is the text that applies.
inline constexpr const char* notopp = "The persons are not of opposite sex; can't make family.";
inline constexpr const char* cffadd = "Do you really want to add this family to the database?";
inline constexpr const char* gdfadd = "The new family was added to the database.";
// The editing of records in the user's editor.
inline constexpr const char* edfail = "The editor ended with an error; its text was not taken.";
inline constexpr const char* badutf = "The record is not UTF-8 text.";
// Links that would be doubled, and links that imported records hold on
// one side only, met while adding to a family.
inline constexpr const char* alchil = "%s is already a child in this family.";
// Takes one string, the person. It refuses a link that would otherwise be entered twice in the
// family.
inline constexpr const char* alspse = "%s is already a spouse/parent in this family.";
// The one-sided case where the family has the CHIL line but the person has no FAMC line to match.
// Mending means adding the missing half, not a second CHIL line.
inline constexpr const char* mndcfm = "The family lists this person as a child, but the person's record does not name the family. Mend the link?";
// The reverse of mndcfm: the person has the FAMC line and the family lacks the CHIL line. The side
// to be completed differs, so the two questions must not be exchanged.
inline constexpr const char* mndcpr = "This person's record names the family as a family of birth, but the family does not list the person. Mend the link?";
// The spouse's form of mndcfm: a HUSB or WIFE line in the family without a FAMS line in the
// person's record.
inline constexpr const char* mndsfm = "The family lists this person as a spouse/parent, but the person's record does not name the family. Mend the link?";
// The reverse of mndsfm: a FAMS line in the person's record that no HUSB or WIFE line answers.
inline constexpr const char* mndspr = "This person's record names the family as a spouse's, but the family does not list the person. Mend the link?";
inline constexpr const char* lnkmnd = "The link between %s and the family was mended.";
// The consistency check of a database (gedlib/db_check.h): the key where
// a problem was found comes first.
inline constexpr const char* chkwlk = "The database could not be read to its end.";
inline constexpr const char* chkbad = "%s: the record cannot be read.";
// Takes two strings, the key and then the kind of record found under it. The letter at the front
// of a key tells its kind, so a family stored under I12 would be such a clash.
inline constexpr const char* chkknd = "%s: a %s record under this key.";
inline constexpr const char* chkslf = "%s: the record names itself %s.";
// Takes three strings: the record holding the link, the tag and the key it points to. "F3", "CHIL"
// and "I12" give "F3: CHIL I12 leads to no record." chkdel and chkwrk take the same arguments, so
// one call can choose among the three.
inline constexpr const char* chknon = "%s: %s %s leads to no record.";
inline constexpr const char* chkdel = "%s: %s %s leads to a deleted record.";
inline constexpr const char* chkwrk = "%s: %s %s leads to a record of another kind.";
// Takes eight arguments, four for each side of a link. "F3", 1, "CHIL", "I12", "I12", 0, "FAMC",
// "F3" give "F3: 1 CHIL line(s) for I12, but I12 has 0 FAMC line(s) for F3." Because it compares
// counts, it can report a link doubled on one side as well as one missing.
inline constexpr const char* chklnk = "%s: %d %s line(s) for %s, but %s has %d %s line(s) for %s.";
// Covers the direction from record to index: the name stands in the person's record but a search
// of the index would miss it. chknix covers the opposite direction.
inline constexpr const char* chknnf = "%s: the name \"%s\" is not in the name index.";
inline constexpr const char* chkrnf = "%s: the reference \"%s\" is not in the reference index.";
// Covers the direction from index to record: the entry leads to a person who does not bear that
// name. The arguments are the index key, the name and the person's key, in that order.
inline constexpr const char* chknix = "Name index %s: \"%s\" for %s is not a name of that person.";
inline constexpr const char* chkrix = "Reference index %s: \"%s\" for %s is not the reference of that record.";
// Serves more than one index, so the index's own name comes first, before the index key, the text
// filed and the record's key. An entry under the wrong index key would be missed by a lookup under
// the right one.
inline constexpr const char* chkwix = "%s index %s: \"%s\" for %s belongs under another index key.";
// Takes the same four strings as chkwix, but here the trouble is a repeated entry, not a misplaced
// one.
inline constexpr const char* chktwc = "%s index %s: \"%s\" for %s is filed more than once.";
inline constexpr const char* chkstr = "The record store is damaged: %s.";
inline constexpr const char* chkxrf = "xrefs: the file of record keys cannot be read.";
// Takes a string, a char and an int: "I12", 'I' and 10 give "(it issues I10 next)". A next number
// at or below one already in use would come to I12 in time and give one key to two records.
inline constexpr const char* chkxnx = "%s: the xrefs file would issue this key again (it issues %c%d next).";
// The key belongs to a stored record yet is also offered for reuse, so a new record could be given
// the key of an existing one.
inline constexpr const char* chkxfr = "%s: the xrefs file holds this key as free for reuse.";
// A key can be freed only after it has been issued, so a free number has to lie below the next one
// to issue. With I12 next, a free I40 would be reported. The letter and number are passed apart,
// as a char and an int.
inline constexpr const char* chkxbd = "xrefs: the free key number %c%d was never issued.";
// A key listed twice as free could be handed out twice, to two different records.
inline constexpr const char* chkxdp = "xrefs: the free key %s is listed more than once.";
inline constexpr const char* chksnd = "The database `%s' is sound: %ld records and %ld index records checked.";
// Has an int, the number of problems, between the name and the two counts, so its arguments are
// not those of chksnd. The counts are %ld in both texts and must be passed as long.
inline constexpr const char* chkprn = "The database `%s' has %d problem(s): %ld records and %ld index records checked.";
inline constexpr const char* idpdel = "Who do you want to remove from the database?";
inline constexpr const char* cfpdel = "Are you sure you want to remove the person from the database?";
inline constexpr const char* haslnk = "This family still has links; not removed.";
// Asked because a person may have FAMC lines to more than one family, and a removal undoes the
// link to just one of them.
inline constexpr const char* idcrmf = "From which family is the child to be removed?";
inline constexpr const char* normls = "Cannot remove last person from family.";
inline constexpr const char* cfcrmv = "Do you really want to remove this child from his/her family?";
inline constexpr const char* ntcinf = "This person is not a child in the family; can't remove.";
inline constexpr const char* okcrmv = "The child was removed from his/her family.";
inline constexpr const char* idsrmf = "From which family is the spouse/parent to be removed?";
inline constexpr const char* cfsrmv = "Do you really want to remove this spouse from his/her family?";
inline constexpr const char* ntsinf = "This person is not a spouse in the family; can't remove.";
inline constexpr const char* oksrmv = "The spouse was removed from his/her family.";
// A swap exchanges the places of two different children, so a family with none or one has nothing
// to exchange.
inline constexpr const char* less2c = "This family has less than two children; can't swap.";
inline constexpr const char* id1csw = "Identify the first child to swap.";
inline constexpr const char* id2csw = "Identify the second child to swap.";
inline constexpr const char* okcswp = "The two children were swapped.";
inline constexpr const char* less2f = "This person is a spouse/parent in less than two families.";
inline constexpr const char* id1fsw = "Identify the first family/spouse to swap.";
inline constexpr const char* id2fsw = "Identify the second family/spouse to swap.";
inline constexpr const char* okfswp = "The two families were swapped.";
inline constexpr const char* ronlym = "The database is read only; you may not merge records.";
inline constexpr const char* nopmrg = "A person cannot be merged with him/herself.";
// One of the two would be a HUSB and the other a WIFE in their families, and a merged person has
// only one sex to fit both.
inline constexpr const char* noxmrg = "Two parents of different sexes cannot be merged.";
inline constexpr const char* cfpmrg = "Do you really want to merge these two persons?";
inline constexpr const char* nofmrg = "A family cannot be merged with itself.";
inline constexpr const char* cffmrg = "Do you really want to merge these two families?";
// Links that imported or damaged records hold on one side only (or that
// lead to no record), met while removing, deleting and merging.
inline constexpr const char* onermv = "%s and family %s were linked on one side only; the link was removed.";
inline constexpr const char* delone = "The person was removed; links held on one side only were dropped: %s.";
// The string lists the links concerned. It says "mended or dropped" because a merge can complete a
// half link or give it up, while delone speaks only of dropping, as the deleted person can no
// longer be linked.
inline constexpr const char* mrgone = "The records were merged; links held on one side only were mended or dropped: %s.";
// This text and the three after it end in their own newline; a caller that adds another leaves a
// blank line.
inline constexpr const char* misnam = "Missing NAME line in INDI record; record ignored.\n";
inline constexpr const char* noiref = "FAM record has no INDI references; record ignored.\n";
inline constexpr const char* gdcker = "Checking GEDCOM file %s for errors.\n";
inline constexpr const char* gdnadd = "Because of errors the GEDCOM file was not loaded.\n";

// GEDCOM character sets.
inline constexpr const char* chrunk = "Line %d: The character set %s is not one Kinloom knows; the file was read as %s.";
// Has no line number, since it reports a declaration that is absent.
inline constexpr const char* chrdef = "The file does not name its character set and is not UTF-8; it was read as ANSEL, the GEDCOM default.";
// Takes the line number, the expected character set and the bytes concerned. Reading them as
// Windows-1252 still yields characters, where chrrep leaves only U+FFFD.
inline constexpr const char* chrbad = "Line %d: Bytes that are not %s were read as Windows-1252: %s.";
// U+FFFD is Unicode's replacement character and says nothing about the byte it stands for, so the
// string at the end is what tells the user what was lost. It takes the same arguments as chrbad.
inline constexpr const char* chrrep = "Line %d: Bytes that are not %s were replaced with U+FFFD: %s.";
// ANSEL writes a diacritic before its letter, the reverse of Unicode's combining marks. One at the
// end of a line thus has nothing to sit on, and a space is supplied as its base so that the mark
// is not lost.
inline constexpr const char* chrmrk = "Line %d: An ANSEL diacritic at the end of the line has no letter after it; it was kept on a space.";
inline constexpr const char* chrsys = "The character set %s cannot be read on this system.";
inline constexpr const char* chrcpy = "A UTF-8 copy of %s could not be written in %s.";

// Problems of GEDCOM files that the import mends.
inline constexpr const char* mndnon = "Line %d: Person defined here has no name; it was kept with an empty NAME line.";
inline constexpr const char* mndkey = "Line %d: The record defined here has no key; it was kept under a new key.";
inline constexpr const char* mndnam = "Line %d: Bad NAME syntax; the name was kept as written.";
// CONC carries on the value of the line above without a line break, so the value reads the same
// once the pieces are joined. rerlng reports the same condition without mending it.
inline constexpr const char* mndlng = "Line %d: This line is too long; the rest of its value was moved to CONC lines.";
// @VOID@ is GEDCOM's pointer to nothing. Sub-lines describe the line they hang from, so they go
// with it; left behind, they would attach to whichever line came before.
inline constexpr const char* mndvoi = "Line %d: This %s line points to no record (@VOID@); it was taken out with its sub-lines.";

// Screens and prompts.
inline constexpr const char* abverr = "The abbreviations file contains errors.";
inline constexpr const char* uoperr = "The user options file contains errors.";
inline constexpr const char* plschs = "Please choose an operation:";
inline constexpr const char* mtitle = "Kinloom %s - Genealogical Database and Report Generator";

// Character translation tables and value tables.
inline constexpr const char* maperr = "%s: line %d: %s\n";  // map name, line, one of the texts below
inline constexpr const char* emplft = "Empty left side on line.";
// The limit is written out in the text, so a change to it in the code needs the same change here.
inline constexpr const char* maplng = "Mapping side longer than 49 characters.";
// A NUL ends a C string, so a mapping that held one would be cut short at that point.
inline constexpr const char* mapnul = "Null characters not allowed in map.";
inline constexpr const char* inimap = "Error initializing %s map.\n";
inline constexpr const char* illmap = "System error: illegal map code";
inline constexpr const char* cmperr = "The character mapping file contains errors.";
inline constexpr const char* aredit = "Do you want to re-edit it?";

// Node trees, record keys and the record cache.
inline constexpr const char* nodopn = "Could not open file %s";
inline constexpr const char* nodilv = "Error: line %d: illegal level";
inline constexpr const char* cacsts = "Cache contents -- I: %dD  %dI  %dL;  F: %dD  %dI";

// Screens, prompts, choosers and utilities.
inline constexpr const char* nostor = "The table could not be stored in the database.";
inline constexpr const char* noredt = "Could not read the edited file %s.";
inline constexpr const char* tabbig = "The edited file is too large for a table (64 MB at most).";
// The name comes first and then five ints in the order P, F, S, E, X. gdadds has the same five
// counts but puts its string last, so an argument list copied from one to the other would
// mismatch.
inline constexpr const char* dbstat = "Database `%s' contains (%dP, %dF, %dS, %dE, %dX) records.";
inline constexpr const char* whokey = "Whose key value do you want?";
inline constexpr const char* idkey = "Please enter person's internal key value.";
inline constexpr const char* nokey = "No one in database has key value %s.";
inline constexpr const char* smlnot = "Kinloom needs at least 80 x 24; please enlarge the terminal.";

// Help on naming persons: the help windows, and the person prompts.
inline constexpr const char* namttl = "How to name a person";
// The adjacent literals join into one string of four lines, each with its own newline. The forms
// shown are what users will type, so keep them in step with what the prompts accept.
inline constexpr const char* namhlp =
    "A person is named by a key (I12, or just 12), a user reference (REFN),\n"
    "the name of a list, or a name: Given /Surname/ where given names may be\n"
    "shortened (J /Smith/ or Jn /Smth/ finds John Smith), or */Surname/ for\n"
    "everyone of a surname. Smith alone, or John Smith, is tried as well.\n";
inline constexpr const char* namhnt = "(Answer ? to see how to name a person.)";
inline constexpr const char* unkalt = "No one has that name or key; tried as %s too.";
inline constexpr const char* hlpany = "Strike any key to return.";

// GEDCOM import and export.
inline constexpr const char* idgedf = "Please enter the name of the GEDCOM file.";
inline constexpr const char* gdnerr = "No errors; adding records to database.";
inline constexpr const char* gdadds = "Added (%dP, %dF, %dS, %dE, %dX) records from file `%s'.";
inline constexpr const char* badnam = "Line %d: Bad NAME syntax.\n";
inline constexpr const char* nulchr = "Line %d: This line contains a NUL character.";
inline constexpr const char* rderrs = "The file could not be read to its end.";
inline constexpr const char* notreg = "%s is not a plain file; it cannot be loaded.";
inline constexpr const char* dbrmvd = "The database `%s', made for this import, was removed again.\n";
inline constexpr const char* idarch = "Enter name of output archive file.";
inline constexpr const char* dbnsav = "The database was not saved.";
inline constexpr const char* nowrit = "Could not write file %s.";
inline constexpr const char* dbsavi = "Saving database in `%s' in file `%s'.";
inline constexpr const char* dbsavd = "Database `%s' has been saved in `%s'.";

// The report language.
inline constexpr const char* qrptname = "What is the name of the program?";
inline constexpr const char* noprogram = "No program was run.";
inline constexpr const char* ierror = "Error: file \"%s\": line %d: ";
inline constexpr const char* synerr = "Syntax Error: %s: line %d\n";
inline constexpr const char* prgnfd = "Error: file \"%s\" not found.\n";
// Takes the name, then the smallest and the largest number of parameters allowed.
inline constexpr const char* nparms = "%s: must have %d to %d parameters.\n";
inline constexpr const char* prgerr = "The program contains errors.\n";
inline constexpr const char* nomain = "Report program needs a starting procedure.";
// The first int is the number required and the second the number found: "main", 0 and 2 give "Proc
// main must be called with 0 (not 2) parameters."
inline constexpr const char* mainpm = "Proc %s must be called with %d (not %d) parameters.";
inline constexpr const char* prgrun = "The program was run successfully.";
inline constexpr const char* prgnrn = "The program was not run because of errors.";
inline constexpr const char* itypms = "itype(node) is %d\n";
inline constexpr const char* huhmsg = "HUH, HUH, HUH, HUNH!\n";
inline constexpr const char* undprc = "``%s'': undefined procedure\n";
inline constexpr const char* misarg = "``%s'': mismatched args and params\n";
inline constexpr const char* undfun = "Error: line %d: `%s': undefined function\n";
// The trace: one line for each statement that failed, innermost first.
inline constexpr const char* trchil = "in children loop\n";
inline constexpr const char* trspou = "in spouses loop\n";
inline constexpr const char* trfami = "in families loop\n";
inline constexpr const char* triset = "in indiset loop\n";
inline constexpr const char* trindi = "in forindi loop\n";
inline constexpr const char* trffam = "in forfam loop\n";
inline constexpr const char* trlist = "in forlist loop\n";
inline constexpr const char* trnote = "in fornotes loop\n";
inline constexpr const char* trnode = "in fornodes loop\n";
inline constexpr const char* trtrav = "in traverse loop\n";
// The trace lines are printed as the failure passes outwards. An error in an if inside a children
// loop gives this line and then trchil, with no position in either.
inline constexpr const char* trif = "in if statement\n";
inline constexpr const char* trwhil = "in while statement\n";
inline constexpr const char* trcall = "in procedure call\n";
// The only trace line that takes an argument, the function's name.
inline constexpr const char* trfunc = "in function: `%s'\n";
inline constexpr const char* trretn = "in return statement\n";
// Run-time errors of values and limits (after the file and line).
inline constexpr const char* argknd = "argument %d of `%s' must be %s, not %s.\n";
// Takes the argument's position and then the builtin's name: 2 and "f" give "argument 2 of `f'
// must be a variable."
inline constexpr const char* argvar = "argument %d of `%s' must be a variable.\n";
inline constexpr const char* lopknd = "the %s loop needs %s, not %s.\n";
inline constexpr const char* outknd = "only a text can be written, not %s.\n";
inline constexpr const char* cndvar = "a condition in two parts must begin with a variable.\n";
inline constexpr const char* brkout = "`%s' outside any loop.\n";
// A limit on nested calls stops runaway recursion with a message before it can exhaust the stack.
// The int is the limit itself.
inline constexpr const char* calldp = "calls are nested more than %d deep.\n";
inline constexpr const char* nestdp = "the program is nested too deeply.\n";
// Ends a program that would otherwise loop for ever. The count is %ld, so it must be passed as
// long.
inline constexpr const char* stepmx = "the program has run %ld steps, as many as it may.\n";
inline constexpr const char* notblt = "`%s' is not available yet.\n";
// Misuses that builtins find themselves (after the file and line).
inline constexpr const char* divzro = "argument 2 of `%s' is zero.\n";
inline constexpr const char* expsml = "argument 2 of `exp' must be at least 1, not %d.\n";
inline constexpr const char* nocopy = "`copyfile' could not open file \"%s\".\n";
inline constexpr const char* notkey = "`%s' needs a record key (I, F, S, E or X and its number), not \"%s\".\n";
inline constexpr const char* nameless = "`%s' needs a person with a name.\n";
inline constexpr const char* nodcch = "`%s' changes only the program's own nodes (made by savenode, createnode, getrecord or gettoday), not the records of the database.\n";
// A node placed below itself would make the tree a ring, and a walk down its children would not
// end.
inline constexpr const char* nodcyc = "`addnode' cannot put a node below itself.\n";
// Argument 3 marks the place among the lines below argument 2 where the new node goes. A node from
// elsewhere in the tree gives no such place.
inline constexpr const char* nodprv = "argument 3 of `addnode' must be a line directly below argument 2.\n";
inline constexpr const char* menutx = "the list of `menuchoose' must hold texts, not %s.\n";
inline constexpr const char* nulnod = "argument %d of `%s' must not be nothing.\n";
// Texts and integers have no common order, so a mixed list cannot be sorted. The int is the
// position of the first argument to report, the string its kind: 3 and "a node" give "element 3 is
// a node."
inline constexpr const char* srtkind = "the list of `sort' must hold texts only or integers only; element %d is %s.\n";
// Takes the builtin's name, the index asked for and the greatest allowed. The cap stops one
// mistaken index from making the list grow without bound.
inline constexpr const char* lstbig = "argument 2 of `%s' is %d: a list is lengthened to %d elements at most.\n";
// The questions of report programs.
inline constexpr const char* rptint = "Enter integer for report program";
inline constexpr const char* rptstr = "Enter string for report program";
inline constexpr const char* rptind = "Identify person for report program:";
inline constexpr const char* rptlst = "Identify person list for report program:";
inline constexpr const char* rptfsp = "Enter a spouse from family.";
inline constexpr const char* rptfch = "Enter a sibling from family.";
inline constexpr const char* rptmnu = "Please choose from the following list.";
// Report output.
inline constexpr const char* whtout = "What is the name of the output file?";
inline constexpr const char* noreport = "No report was generated.";

// Damaged and out-of-step database files; files that must not be written.
inline constexpr const char* dbdamg =
    "Database file %s is damaged: %s.\n"
    "Run `kinloom-batch %s check' to see the damage, or restore a copy of the database.\n";
// Here the whole key file was made afresh from the stored records. xrfskp reports the smaller
// remedy of stepping over a single key.
inline constexpr const char* xrfstp =
    "The key file xrefs was out of step with the records stored; it has been rebuilt from them.";
// The key was about to be used for a new record although one is stored under it; skipping it keeps
// that record from being overwritten.
inline constexpr const char* xrfskp =
    "The key file xrefs was out of step: key %s holds a record and has been passed over.";
// The string is the file that the key file's next number led to. It is left as it is, and a
// further number is used.
inline constexpr const char* keystp =
    "The key file was out of step: the new file %s exists already and has been passed over.";
// Takes the file first and the directory second. That directory holds the database's own files,
// which an output file of the same name would overwrite.
inline constexpr const char* indbdr =
    "%s is inside the database directory %s; Kinloom does not write files there.";
