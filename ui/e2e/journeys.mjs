// The page journeys in the order they run.
import { endlessAnimationsPause, firstStart, homeRecentAndNews, ranksTimer, signIn } from "./journeys-shell.mjs";
import { crashDialog, deleteAfterConfirm, newInstance, play, playSignedOut, ramAndLoader, runSurvivesNavigation } from "./journeys-library.mjs";
import { screenshots, settings } from "./journeys-settings.mjs";
import { discoverInstalls, discoverSearch } from "./journeys-discover.mjs";

export const journeys = [
  ["first start shows Home and Nicht eingeloggt", firstStart],
  ["Home shows recently played instances and modpack news", homeRecentAndNews],
  ["sign-in updates the account tag and the player card's rank", signIn],
  ["ranks list reloads every 300 s and keeps its map on a bad answer", ranksTimer],
  ["endless animations pause while the window is unfocused or a game runs", endlessAnimationsPause],
  ["new instance with snapshots and a filter", newInstance],
  ["Play: progress, log lines, exit and a failed launch", play],
  ["a running game stays running and stoppable after a look at another page", runSurvivesNavigation],
  ["Play while signed out goes to Accounts", playSignedOut],
  ["delete asks first and acts only on yes", deleteAfterConfirm],
  ["RAM editor commits on release; loader picker", ramAndLoader],
  ["crash dialog: issues, repairs, excerpt and the new start", crashDialog],
  ["settings: RAM coupling, saves one at a time, Java path", settings],
  ["Discover: debounced search, counts, chips, tabs and a broken answer", discoverSearch],
  ["Discover: modpack and mod installs, then an update in the installed mods panel", discoverInstalls],
  ["screenshots of every page at both window sizes", screenshots],
];
