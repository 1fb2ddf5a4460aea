// Colour profiles built by Little CMS for the tests, and the ways a file
// carries one: a JPEG's APP2 "ICC_PROFILE" pieces in a chosen order, a
// PNG's iCCP chunk (through png_maker's recipe).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// InkLink is a CMYK device link (not a profile a picture can carry);
// CmykTable an input profile from ink to Lab through a table.
enum class TestProfile { AdobeRgb, DisplayP3, ProPhoto, Grey, Srgb, InkLink, PerceptualTable, CmykTable };

// The profile's bytes, its description set to name.
std::vector<uint8_t> MakeProfile(TestProfile which, const std::string& name);

// The JPEG with the profile after its start marker, cut into pieces pieces
// stored in the order given (numbers 1 ... pieces; empty = in order).
std::vector<uint8_t> WithJpegProfile(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& profile,
                                     int pieces = 1, const std::vector<int>& order = {});

// Little CMS's own transform of count colour words (R, G, B low bytes, grey
// read from R; C, M, Y, K bytes with ink) through the profile to sRGB, with
// the intent and flags given.
std::vector<uint32_t> LittleCmsToSrgb(const std::vector<uint8_t>& profile, const std::vector<uint32_t>& words,
                                      bool grey, int intent, uint32_t flags, bool ink = false);
