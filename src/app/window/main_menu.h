// The main menu MainMenu1: every entry with its caption and accelerator, in
// order. Every entry but "&Quitter" runs its handler as a command (ignored
// while another runs); entries whose command is not wired do nothing.
#pragma once

#include <functional>

#include "ops/channels.h"

class QMenuBar;

struct MenuHandlers {
  std::function<void()> open;
  std::function<void()> save;
  std::function<void()> undo;
  std::function<void()> redo;
  std::function<void()> copy;
  std::function<void()> paste;
  std::function<void()> quit;
  std::function<void()> help;
  std::function<void()> converter;
  std::function<void(ChannelMask kept)> isolateChannels;
  std::function<void(int entry)> gradient;   // 0.. in the order of the two gradient menus
  std::function<void(int entry)> chart;      // 0, 1
  std::function<void(int kind)> diagram;     // the chromaticity kind, 1, 2, 3
};

void BuildMainMenu(QMenuBar* bar, const MenuHandlers& handlers);
