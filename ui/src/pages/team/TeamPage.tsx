// The Team page: the community's ranked players, grouped by rank.
import { useEffect, useMemo, useState, type CSSProperties } from "react";
import { errorText } from "../../bridge";
import { PageHeader } from "../../components/PageHeader";
import { avatarUrl, profileUrl, ranksUrl, safeImageSrc } from "../../config";
import { useAlive } from "../../hooks/useAlive";
import { rankStyle } from "../../ranks";
import { groupTeam, teamEntries, type RankGroupData, type TeamEntry } from "./team";

function PlayerChip({ entry, accent }: { entry: TeamEntry; accent: string }) {
  const src = entry.uuid ? safeImageSrc(avatarUrl(entry.uuid, 48)) : null;
  return (
    <a
      className="player-chip"
      href={entry.uuid ? profileUrl(entry.uuid) : undefined}
      target="_blank"
      rel="noreferrer noopener"
      style={{ "--chip-accent": accent } as CSSProperties}
    >
      <div className="player-chip-head">
        {src && <img src={src} alt="" width={40} height={40} loading="lazy" />}
      </div>
      <span className="player-chip-name">{entry.username}</span>
    </a>
  );
}

function RankGroup({ group }: { group: RankGroupData }) {
  const s = rankStyle(group.rank);
  return (
    <section className="rank-group">
      <div className="rank-group-head">
        <span className="rank-pill" style={{ background: s.gradient, boxShadow: `0 4px 18px ${s.textGlow}` }}>
          {s.label}
        </span>
        <span className="rank-count">{group.entries.length}</span>
        <span className="rank-divider" style={{ background: `linear-gradient(90deg, ${s.color}, transparent)` }} />
      </div>
      <div className="rank-members">
        {group.entries.map((e, i) => (
          <PlayerChip key={`${e.uuid}-${i}`} entry={e} accent={s.color} />
        ))}
      </div>
    </section>
  );
}

export function TeamPage() {
  const [doc, setDoc] = useState<unknown>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);

  const alive = useAlive();

  useEffect(() => {
    fetch(ranksUrl())
      .then(async (res) => {
        if (!res.ok) throw res.statusText;
        return (await res.json()) as unknown;
      })
      .then(
        (d) => {
          if (!alive()) return;
          setDoc(d ?? {});
          setLoading(false);
        },
        (err) => {
          if (!alive()) return;
          setError(errorText(err));
          setLoading(false);
        },
      );
  }, [alive]);

  const entries = useMemo(() => teamEntries(doc), [doc]);
  const groups = useMemo(() => (doc === null ? [] : groupTeam(entries)), [doc, entries]);

  return (
    <div className="page team-page">
      <PageHeader
        title="Team"
        hint={
          <>
            Spieler mit Rang auf dem Zarvi-Server
            {doc !== null && (
              <>
                {" · "}
                <span className="mono">{entries.length} Mitglieder</span>
              </>
            )}
          </>
        }
      />
      {loading && <p className="hint">Lade Team-Liste...</p>}
      {error !== null && <div className="error-box">Konnte ranks.json nicht laden: {error}</div>}
      <div className="team-groups">
        {groups.map((g) => (
          <RankGroup key={g.rank} group={g} />
        ))}
      </div>
    </div>
  );
}
