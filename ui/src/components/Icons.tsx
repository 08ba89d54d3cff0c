// Inline line icons of the navigation and the accounts page.
import type { ReactNode } from "react";

function Line({ children }: { children: ReactNode }) {
  return (
    <svg
      width="20"
      height="20"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.8"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}

export const HomeIcon = () => (
  <Line>
    <path d="M3 11 12 3l9 8" />
    <path d="M5 9.5V21h14V9.5" />
    <path d="M10 21v-6h4v6" />
  </Line>
);

export const BookIcon = () => (
  <Line>
    <path d="M5 4.5A1.5 1.5 0 0 1 6.5 3H19v15H6.5A1.5 1.5 0 0 0 5 19.5z" />
    <path d="M5 19.5A1.5 1.5 0 0 0 6.5 21H19v-3" />
  </Line>
);

export const CompassIcon = () => (
  <Line>
    <circle cx="12" cy="12" r="10" />
    <path d="m15.5 8.5-2 5-5 2 2-5z" />
  </Line>
);

export const ServerIcon = () => (
  <Line>
    <rect x="3" y="4" width="18" height="7" rx="2" />
    <rect x="3" y="13" width="18" height="7" rx="2" />
    <path d="M7 7.5h.01M7 16.5h.01" />
  </Line>
);

export const PersonLineIcon = () => (
  <Line>
    <circle cx="12" cy="8" r="4" />
    <path d="M4 21v-1a6 6 0 0 1 6-6h4a6 6 0 0 1 6 6v1" />
  </Line>
);

export const TeamIcon = () => (
  <Line>
    <circle cx="9" cy="8" r="3.5" />
    <path d="M2.5 20v-1a5 5 0 0 1 5-5h3a5 5 0 0 1 5 5v1" />
    <circle cx="17" cy="9" r="2.5" />
    <path d="M18 14a4 4 0 0 1 3.5 4v1" />
  </Line>
);

export const ShirtIcon = () => (
  <Line>
    <rect x="9.5" y="2.5" width="5" height="2.5" rx="0.5" />
    <path d="M9.5 4 3 7.5l2 4 2.5-1.2V21h9V10.3l2.5 1.2 2-4L14.5 4" />
  </Line>
);

export const LockIcon = () => (
  <Line>
    <rect x="4.5" y="10.5" width="15" height="10.5" rx="2.5" />
    <path d="M8 10.5V7.5a4 4 0 0 1 8 0v3" />
  </Line>
);

export const CogIcon = () => (
  <Line>
    <circle cx="12" cy="12" r="3" />
    <path d="M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 1.7 0 0 0-1.5 1z" />
  </Line>
);

export const MicrosoftIcon = () => (
  <svg width="16" height="16" viewBox="0 0 21 21" style={{ flexShrink: 0 }} aria-hidden="true">
    <rect x="1" y="1" width="9" height="9" style={{ fill: "var(--microsoft-red)" }} />
    <rect x="11" y="1" width="9" height="9" style={{ fill: "var(--microsoft-green)" }} />
    <rect x="1" y="11" width="9" height="9" style={{ fill: "var(--microsoft-blue)" }} />
    <rect x="11" y="11" width="9" height="9" style={{ fill: "var(--microsoft-yellow)" }} />
  </svg>
);

export const PersonIcon = () => (
  <svg
    width="48"
    height="48"
    viewBox="0 0 24 24"
    fill="none"
    stroke="currentColor"
    strokeWidth="1.5"
    aria-hidden="true"
  >
    <circle cx="12" cy="8" r="4" />
    <path d="M4 21v-2a4 4 0 014-4h8a4 4 0 014 4v2" />
  </svg>
);
