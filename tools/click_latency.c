/* Times a click on one of Quorvel's buttons to the first changed pixel of its
 * picture area, on the X server named by DISPLAY. The button is pressed and
 * released through the X test extension; the picture is watched by reading
 * back, as fast as the server answers, the first picture row the click
 * changes. Between clicks a second button (the recall) brings the picture
 * back and the program is left to settle.
 *
 *   click_latency TITLE BX BY RX RY CLICKS
 *   click_latency --start TITLE PROGRAM [ARGS...]
 *
 * The second form times a start instead: from just before PROGRAM is
 * started to the first time the middle row of its picture area shows a
 * picture (many colours, not a plain background), then ends the program.
 * BX BY and RX RY are the centres of the timed button and of the recall
 * button, in pixels from the top-left corner of the window titled TITLE.
 * BX may instead be a key with its modifiers, as "key:ctrl+z" or
 * "key:ctrl+shift+z" (BY is then ignored): the key is timed, and the
 * "recall" button makes the state the key changes (for an undo, an
 * operation whose step the key undoes). Keys before the timed one, each
 * followed by ">", are pressed untimed first, with a pause after each: for a
 * menu entry, "key:alt+d>e" opens the menu "&D..." and times its entry
 * "...&E...". The row watched is then one that the open menu leaves as it
 * was. A leading step may be a click instead, "click@X,Y" in window
 * pixels, for a list: "key:click@895,585>End>Return" opens the list, goes
 * to its last entry and times the choice. Steps before a "!" are taken once
 * only, before anything is read, to set up what the recall then brings
 * back. The recall is clicked once before the picture is first read, which
 * for the usual recall changes nothing.
 * Prints one line per click and a summary: median, min, max, 10th and 90th
 * percentiles, in milliseconds. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* The picture area Img1, in window pixels: its frames sit below the 20-pixel
 * menu bar and the 34-pixel top bar, 4 pixels in from both edges. */
enum { kPicX = 4, kPicY = 58, kPicW = 650, kPicH = 650 };

static Display* dpy;

static double NowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void SleepMs(int ms) {
  struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
  nanosleep(&t, NULL);
}

static Window FindByName(Window w, const char* title) {
  char* name = NULL;
  if (XFetchName(dpy, w, &name) && name) {
    const int same = strcmp(name, title) == 0;
    XFree(name);
    if (same) return w;
  }
  Window root, parent, *children = NULL;
  unsigned int n = 0;
  Window found = 0;
  if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n && !found; ++i) found = FindByName(children[i], title);
    if (children) XFree(children);
  }
  return found;
}

/* One window row of the picture area, x from kPicX over kPicW pixels, as
 * 24-bit colours. */
static void ReadRow(Window win, int y, unsigned int* out) {
  XImage* img = XGetImage(dpy, win, kPicX, y, kPicW, 1, AllPlanes, ZPixmap);
  if (!img) {
    fprintf(stderr, "click_latency: cannot read the picture\n");
    exit(1);
  }
  for (int x = 0; x < kPicW; ++x) out[x] = (unsigned int)(XGetPixel(img, x, 0) & 0xFFFFFF);
  XDestroyImage(img);
}

static int RowsDiffer(const unsigned int* a, const unsigned int* b) {
  return memcmp(a, b, sizeof(unsigned int) * kPicW) != 0;
}

static void MoveTo(Window win, int x, int y) {
  int rx, ry;
  Window child;
  XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(dpy, -1, rx, ry, CurrentTime);
  XFlush(dpy);
}

/* A key with its modifiers' keycodes; the timed key is the last of the
 * keys, those before it open what it acts in. */
typedef struct {
  KeyCode key;
  KeyCode modifiers[3];
  int modifierCount;
  int clickX, clickY; /* a click there instead, when key is 0 */
} Key;
enum { kMaxKeys = 16 };
static Key keys[kMaxKeys];
static int keyCount = 0;
static Key setupKeys[kMaxKeys];
static int setupCount = 0;

static int ParseOneKey(char* text, Key* out) {
  out->key = 0;
  out->modifierCount = 0;
  if (sscanf(text, "click@%d,%d", &out->clickX, &out->clickY) == 2) return 1;
  char* save = NULL;
  for (char* part = strtok_r(text, "+", &save); part; part = strtok_r(NULL, "+", &save)) {
    KeySym modifier = NoSymbol;
    if (strcmp(part, "ctrl") == 0) modifier = XK_Control_L;
    if (strcmp(part, "shift") == 0) modifier = XK_Shift_L;
    if (strcmp(part, "alt") == 0) modifier = XK_Alt_L;
    if (modifier != NoSymbol) {
      if (out->modifierCount == 3) return 0;
      out->modifiers[out->modifierCount++] = XKeysymToKeycode(dpy, modifier);
      continue;
    }
    const KeySym sym = XStringToKeysym(part);
    if (sym == NoSymbol) return 0;
    out->key = XKeysymToKeycode(dpy, sym);
  }
  return out->key != 0;
}

static int ParseKeys(const char* text) {
  char copy[512];
  snprintf(copy, sizeof copy, "%s", text);
  char* save = NULL;
  for (char* part = strtok_r(copy, ">", &save); part; part = strtok_r(NULL, ">", &save)) {
    if (strcmp(part, "!") == 0) {
      if (setupCount) return 0;
      memcpy(setupKeys, keys, sizeof keys);
      setupCount = keyCount;
      keyCount = 0;
      continue;
    }
    if (keyCount == kMaxKeys || !ParseOneKey(part, &keys[keyCount])) return 0;
    ++keyCount;
  }
  return keyCount > 0;
}

static void MoveTo(Window win, int x, int y);
static void Click(void);
static Window mainWindow;

static void PressOneKey(const Key* k) {
  if (!k->key) {
    MoveTo(mainWindow, k->clickX, k->clickY);
    SleepMs(50);
    Click();
    return;
  }
  for (int i = 0; i < k->modifierCount; ++i) XTestFakeKeyEvent(dpy, k->modifiers[i], True, CurrentTime);
  XTestFakeKeyEvent(dpy, k->key, True, CurrentTime);
  XTestFakeKeyEvent(dpy, k->key, False, CurrentTime);
  for (int i = k->modifierCount - 1; i >= 0; --i) XTestFakeKeyEvent(dpy, k->modifiers[i], False, CurrentTime);
  XFlush(dpy);
}

/* The keys before the timed one, each left time to open what it opens.
 * The focus is set before the first only: a menu then holds the keyboard. */
static void PressLeadingKeys(Window win) {
  XSetInputFocus(dpy, win, RevertToParent, CurrentTime);
  for (int i = 0; i + 1 < keyCount; ++i) {
    PressOneKey(&keys[i]);
    XSync(dpy, False);
    SleepMs(300);
  }
}

static void PressSetupKeys(void) {
  for (int i = 0; i < setupCount; ++i) {
    PressOneKey(&setupKeys[i]);
    XSync(dpy, False);
    SleepMs(300);
  }
}

static void PressTimedKey(Window win) {
  if (keyCount == 1) XSetInputFocus(dpy, win, RevertToParent, CurrentTime);
  PressOneKey(&keys[keyCount - 1]);
}

static void Click(void) {
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XFlush(dpy);
}

/* Waits until the row differs from (changed = 1) or equals (changed = 0) the
 * reference; returns the time it did, or a negative value after timeoutMs. */
static double WaitRow(Window win, int y, const unsigned int* ref, int changed, int timeoutMs) {
  static unsigned int row[kPicW];
  const double start = NowMs();
  for (;;) {
    ReadRow(win, y, row);
    const double t = NowMs();
    if (RowsDiffer(row, ref) == changed) return t;
    if (t - start > timeoutMs) return -1;
  }
}

static int CompareDoubles(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static double Percentile(const double* sorted, int n, double p) {
  const double pos = p * (n - 1);
  const int i = (int)pos;
  if (i + 1 >= n) return sorted[n - 1];
  return sorted[i] + (pos - i) * (sorted[i + 1] - sorted[i]);
}

static int CountColours(const unsigned int* row) {
  int distinct = 0;
  for (int x = 0; x < kPicW; ++x) {
    int seen = 0;
    for (int k = 0; k < x && !seen; ++k) seen = row[k] == row[x];
    distinct += !seen;
  }
  return distinct;
}

static int TimeStart(const char* title, char** command) {
  const double t0 = NowMs();
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    execv(command[0], command);
    _exit(127);
  }
  Window win = 0;
  double shown = -1;
  static unsigned int row[kPicW];
  while (NowMs() - t0 < 10000) {
    if (!win) {
      win = FindByName(DefaultRootWindow(dpy), title);
      continue;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, win, &attributes) || attributes.map_state != IsViewable) continue;
    XImage* img = XGetImage(dpy, win, kPicX, kPicY + kPicH / 2 - 25, kPicW, 1, AllPlanes, ZPixmap);
    if (!img) continue;
    for (int x = 0; x < kPicW; ++x) row[x] = (unsigned int)(XGetPixel(img, x, 0) & 0xFFFFFF);
    XDestroyImage(img);
    if (CountColours(row) >= 32) {
      shown = NowMs() - t0;
      break;
    }
  }
  kill(pid, SIGTERM);
  waitpid(pid, NULL, 0);
  if (shown < 0) {
    fprintf(stderr, "click_latency: no picture shown by %s within 10 s\n", command[0]);
    return 1;
  }
  printf("start: %6.2f ms\n", shown);
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 4 && strcmp(argv[1], "--start") == 0) {
    dpy = XOpenDisplay(NULL);
    if (!dpy) {
      fprintf(stderr, "click_latency: cannot open the display\n");
      return 1;
    }
    const int status = TimeStart(argv[2], argv + 3);
    XCloseDisplay(dpy);
    return status;
  }
  if (argc != 7) {
    fprintf(stderr, "usage: click_latency TITLE BX BY RX RY CLICKS\n"
                    "       click_latency --start TITLE PROGRAM [ARGS...]\n");
    return 2;
  }
  const char* title = argv[1];
  const int keyMode = strncmp(argv[2], "key:", 4) == 0;
  const int bx = keyMode ? 0 : atoi(argv[2]), by = atoi(argv[3]), rx = atoi(argv[4]), ry = atoi(argv[5]);
  const int clicks = atoi(argv[6]);
  if (clicks < 1 || clicks > 1000) return 2;
  dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "click_latency: cannot open the display\n");
    return 1;
  }
  int ev, er, maj, min;
  if (!XTestQueryExtension(dpy, &ev, &er, &maj, &min)) {
    fprintf(stderr, "click_latency: the X server has no XTEST extension\n");
    return 1;
  }
  Window win = 0;
  for (int i = 0; i < 200 && !win; ++i) {
    win = FindByName(DefaultRootWindow(dpy), title);
    if (!win) SleepMs(50);
  }
  if (!win) {
    fprintf(stderr, "click_latency: no window titled \"%s\"\n", title);
    return 1;
  }
  if (keyMode && !ParseKeys(argv[2] + 4)) {
    fprintf(stderr, "click_latency: unknown key %s\n", argv[2] + 4);
    return 2;
  }
  mainWindow = win;
  if (setupCount) {
    XSetInputFocus(dpy, win, RevertToParent, CurrentTime);
    PressSetupKeys();
  }
  MoveTo(win, rx, ry);
  SleepMs(200);
  Click();
  SleepMs(1500);

  /* The picture before and after one untimed click: the first row that
   * changes is the row to watch. */
  static unsigned int before[kPicH][kPicW], opened[kPicH][kPicW], after[kPicW];
  for (int y = 0; y < kPicH; ++y) ReadRow(win, kPicY + y, before[y]);
  if (keyMode) {
    PressLeadingKeys(win);
    for (int y = 0; y < kPicH; ++y) ReadRow(win, kPicY + y, opened[y]);
    PressTimedKey(win);
  } else {
    MoveTo(win, bx, by);
    SleepMs(200);
    Click();
  }
  SleepMs(1500);
  int watch = -1;
  for (int y = 0; y < kPicH && watch < 0; ++y) {
    ReadRow(win, kPicY + y, after);
    if (RowsDiffer(after, before[y]) && (!keyMode || !RowsDiffer(opened[y], before[y]))) watch = y;
  }
  if (watch < 0) {
    fprintf(stderr, "click_latency: the click changed no pixel of the picture\n");
    return 1;
  }
  const int wy = kPicY + watch;
  unsigned int* base = before[watch];

  double* ms = calloc((size_t)clicks, sizeof(double));
  for (int i = 0; i < clicks; ++i) {
    /* Recall, wait for the picture to come back, let the statistics and the
     * repaints after it end. */
    MoveTo(win, rx, ry);
    SleepMs(150);
    Click();
    if (WaitRow(win, wy, base, 0, 5000) < 0) {
      fprintf(stderr, "click_latency: the recall did not bring the picture back\n");
      return 1;
    }
    SleepMs(300);
    if (!keyMode) MoveTo(win, bx, by);
    if (keyMode) PressLeadingKeys(win);
    SleepMs(300);
    XSync(dpy, False);
    const double t0 = NowMs();
    if (keyMode)
      PressTimedKey(win);
    else
      Click();
    const double t1 = WaitRow(win, wy, base, 1, 5000);
    if (t1 < 0) {
      fprintf(stderr, "click_latency: click %d changed nothing within 5 s\n", i + 1);
      return 1;
    }
    ms[i] = t1 - t0;
    printf("click %2d: %6.2f ms\n", i + 1, ms[i]);
    fflush(stdout);
    SleepMs(300);
  }
  qsort(ms, (size_t)clicks, sizeof(double), CompareDoubles);
  printf("clicks %d  median %.2f ms  min %.2f  max %.2f  p10 %.2f  p90 %.2f\n", clicks,
         Percentile(ms, clicks, 0.5), ms[0], ms[clicks - 1], Percentile(ms, clicks, 0.1),
         Percentile(ms, clicks, 0.9));
  free(ms);
  XCloseDisplay(dpy);
  return 0;
}
