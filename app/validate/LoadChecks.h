#pragma once
// Load checks: every file under the content folder reads and loads.
//
// Each .json file must parse as a JSON object and be one of: a scene (under scenes/), remote-
// config values (under remote/: each known key holds its value's kind), a template (it has an
// "objects" list) or an asset (it has a "type"). Then each scene is loaded in a fresh world and
// runs its first frame, and a loading scene's Loader must name a scene that exists; each asset
// loads; each template loads and can be copied. The objects of every scene and template copy go
// through the value checks (ValueChecks.h).
//
// Refused: a file that does not parse, is no object or none of those kinds; a walk that the file
// system breaks off (an unreadable folder, a link loop), named by the last file reached; any
// error line logged while loading. Prints "files: N scene(s), N template(s), N asset(s) loaded".

struct ValidationOptions;
class Report;

void CheckFilesLoad(const ValidationOptions& options, Report& report);
