#pragma once
// The most rows our file readers take: a larger file is refused as not ours.

// Label rows of "label_setting.nml". Labels are kept per device MAC, and the label
// upkeep adds one for every device the tree shows, switches and terminals alike,
// keeping those of devices gone since. The largest network we serve is 2,000
// switches of 52 ports with their terminals, about 100,000 devices; twice that
// leaves room for devices replaced over the years and still reads in well under a
// second at start.
constexpr int kMaxLabelRows = 200000;
