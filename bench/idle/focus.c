/* Gives the X input focus to a window, or takes it from every window: what a window manager
 * does when the user clicks a window or another program. usage: focus WINDOW-ID | none */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: focus WINDOW-ID | none\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "focus: cannot open the display\n");
    return 1;
  }
  if (strcmp(argv[1], "none") == 0) {
    XSetInputFocus(dpy, None, RevertToNone, CurrentTime);
  } else {
    Window w = (Window)strtoul(argv[1], NULL, 0);
    XRaiseWindow(dpy, w);
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
  }
  XSync(dpy, False);
  XCloseDisplay(dpy);
  return 0;
}
