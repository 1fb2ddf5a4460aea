// The tone operations: the two black-and-white conversions ("Nhsl", "Ny"),
// the curves applied to each channel alike, and gamma.
//
//   Negative      255 - v
//   LumaGrey      R' = G' = B' = Round(LumY(R, G, B))
//   Lighten       Round(sqrt(v / 255) * 255)
//   Darken        Round((v / 255) * (v / 255) * 255)
//   ContrastUp    Round((sin((v / 255 - 0.5) * pi) * 0.5 + 0.5) * 255)
//   ContrastDown  Round((asin(2v / 255 - 1) * 0.3183098861837907 + 0.5) * 255), 2v in integers
//   gamma g       Round(((v / 255)^g + 0.0001) * 255); 0 for a g not above 0 (NaN included)
//   "Nhsl"        HslToRgb(H, 0, L) of the stored H and L
//
// pi is the double 3.141592653589793. The 0.0001 keeps gamma 1.0 an identity
// and 255 fixed for every gamma. Each curve is evaluated once per level into
// a LevelMap; the greys of "Ny" and "Nhsl" come from a table of the 256 grey
// records, since a grey's H, S, L depend on its level alone.
#pragma once

#include <array>
#include <cstdint>

#include "image/frame.h"
#include "image/pixel.h"
#include "ops/level_map.h"

enum class ToneKind { Negative, LumaGrey, Lighten, Darken, ContrastUp, ContrastDown };

// One level through a per-channel curve, in doubles one operation after
// another (the level tables are built from it, so it fixes every result);
// LumaGrey, which mixes the channels, leaves the level as it is.
int32_t ToneLevel(ToneKind kind, int32_t v);
// The grey of "Ny".
int32_t LumaGreyLevel(uint8_t r, uint8_t g, uint8_t b);
int32_t GammaLevel(int32_t v, double gamma);

void ToneLevels(ToneKind kind, LevelMap& levels);
void GammaLevels(double gamma, LevelMap& levels);

// The complete record of the grey v, v, v at index v.
using GreyRecords = std::array<PixelRec, 256>;
void MakeGreyRecords(GreyRecords& greys);

// The grey level of "Nhsl" for each stored lightness 0..100, where the hue is
// in 0..360; HslToRgb makes every other stored pair black.
using HslGreyLevels = std::array<uint8_t, 101>;
void MakeHslGreyLevels(HslGreyLevels& levels);

// Rows y of WorkImage over w columns.
void LumaGreyRow(const GreyRecords& greys, int32_t y, int32_t w);
void HslGreyRow(const GreyRecords& greys, const HslGreyLevels& levels, int32_t y, int32_t w);

// The operations over the image, in the frame.
void HslGrey(FrameHost& host);
void ToneOperation(FrameHost& host, ToneKind kind);
void ApplyGamma(FrameHost& host, double gamma);
