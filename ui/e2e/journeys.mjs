// The page journeys in the order they run.
import { ambientRest, endlessAnimationsPause, firstStart, homeRecentAndNews, ranksTimer, signIn } from "./journeys-shell.mjs";
import { crashDialog, deleteAfterConfirm, modsListFailure, newInstance, play, playSignedOut, ramAndLoader, runSurvivesNavigation, windowFit } from "./journeys-library.mjs";
import { screenshots, settings } from "./journeys-settings.mjs";
import { discoverInstalls, discoverSearch } from "./journeys-discover.mjs";
import {
  serverJoin,
  serverNoInstances,
  serverPartialStatus,
  serverPolling,
  skinAccounts,
  skinBobbing,
  skinChecks,
  teamGroups,
  teamOddDocuments,
  updateNotice,
} from "./journeys-community.mjs";

export const journeys = [
  ["first start shows Home and Nicht eingeloggt", firstStart],
  ["Home shows recently played instances and modpack news", homeRecentAndNews],
  ["sign-in updates the account tag and the player card's rank", signIn],
  ["ranks list reloads every 300 s and keeps its map on a bad answer", ranksTimer],
  ["endless animations pause while the window is unfocused or a game runs", endlessAnimationsPause],
  ["ambient motion rests after 30 s without input; work in progress plays on", ambientRest],
  ["new instance with snapshots and a filter", newInstance],
  ["Play: progress, log lines, exit and a failed launch", play],
  ["a running game stays running and stoppable after a look at another page", runSurvivesNavigation],
  ["Play while signed out goes to Accounts", playSignedOut],
  ["delete asks first and acts only on yes", deleteAfterConfirm],
  ["RAM editor commits on release; loader picker", ramAndLoader],
  ["a failed mods listing shows its text", modsListFailure],
  ["long names and the sidebar fit the window at both sizes", windowFit],
  ["crash dialog: issues, repairs, excerpt and the new start", crashDialog],
  ["settings: RAM coupling, saves one at a time, Java path", settings],
  ["Discover: debounced search, counts, chips, tabs and a broken answer", discoverSearch],
  ["Discover: modpack and mod installs, then an update in the installed mods panel", discoverInstalls],
  ["Server: partial, broken and late status answers", serverPartialStatus],
  ["Server: polls every 30 s and keeps the last good status", serverPolling],
  ["Server: picker, join with the answer's port, copy and website", serverJoin],
  ["Server: no instances", serverNoInstances],
  ["Team: grouping and sort table", teamGroups],
  ["Team: odd documents, errors and 10,000 players", teamOddDocuments],
  ["Skin: file checks, upload, drop and reset", skinChecks],
  ["Skin: signed out, and a late answer for another account", skinAccounts],
  ["Skin: the preview bobs at its tick and holds still while unfocused or resting", skinBobbing],
  ["update notice: offer, progress, ignored check, error and a later offer", updateNotice],
  ["screenshots of every page at both window sizes", screenshots],
];
