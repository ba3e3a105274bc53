#pragma once
// Bounds on what the readers of the system's own files take in. A file beyond its
// bound is refused as a whole with its format's error, never read in part.

// Rows of one section of "snapshot.nms" (and lines of any other kind after its head).
// The largest network served is 2,000 switches of up to 52 ports: 104,000 switch
// ports, each holding a link or a terminal, with room to spare for the terminals that
// sit behind hubs and access points. A network of that size writes at most about
// 110,000 rows in a section; 200,000 leaves it nearly twice that.
constexpr int kMaxSnapshotRows = 200000;

// A "snapshot.nms" larger than this is refused before a line of it is read. Every line
// the writer produces is under 512 bytes (the longest, a comment of 128 characters of
// three UTF-8 bytes each, is about 400), and four sections of kMaxSnapshotRows such
// lines come to about 410 MB: no file the system could have written is this large.
constexpr long long kMaxSnapshotFileBytes = 512LL * 1024 * 1024;

// Label rows of "label_setting.nml". Labels are kept per device MAC, and the label
// upkeep adds one for every device the tree shows, switches and terminals alike,
// keeping those of devices gone since. The largest network we serve is 2,000
// switches of 52 ports with their terminals, about 100,000 devices; twice that
// leaves room for devices replaced over the years.
constexpr int kMaxLabelRows = 200000;
