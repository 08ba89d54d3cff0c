// The Library page: the instances, the selected one's detail, and the dialogs for a new
// instance, the FPS boost and a crash.
import { useState } from "react";
import { api } from "../../api";
import { errorText, logFailure } from "../../bridge";
import { PageHeader } from "../../components/PageHeader";
import { useAlive } from "../../hooks/useAlive";
import { useInstances } from "../../hooks/useInstances";
import type { PageProps } from "../../navigation";
import { useAppStore } from "../../store/AppStore";
import { stateOf } from "../../store/runState";
import type { Instance } from "../../types";
import { CrashModal, useCrashDialog } from "./CrashModal";
import { FpsBoostButton, useFpsBoost } from "./FpsBoost";
import { InstanceDetail } from "./InstanceDetail";
import { InstanceList } from "./InstanceList";
import { selectionAfter } from "./library";
import { NewInstanceDialog } from "./NewInstanceDialog";

export function LibraryPage({ nav }: PageProps) {
  const { state: app, dispatch } = useAppStore();
  const { runs, log, accounts } = app;
  const [selection, setSelection] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const [filter, setFilter] = useState("");
  const alive = useAlive();
  const jumpTarget = nav.libraryTarget;
  const { instances, reload } = useInstances((list) => setSelection((cur) => selectionAfter(list, cur, jumpTarget)));
  const { crash, close: closeCrash } = useCrashDialog();
  // Counts the closed crash and FPS boost dialogs: their repairs and installs change an instance's
  // memory or mods behind the page, so the list is read again and the mods panel lists anew.
  const [dialogsClosed, setDialogsClosed] = useState(0);
  const afterDialog = () => {
    setDialogsClosed((n) => n + 1);
    void reload();
  };
  const fps = useFpsBoost(afterDialog);

  const selected = instances.find((i) => i.id === selection) ?? null;
  const crashed = crash ? instances.find((i) => i.id === crash.instanceId) : undefined;
  const count = instances.length;

  const play = (inst: Instance) => {
    if (!accounts.active_uuid) {
      nav.show("accounts");
      return;
    }
    dispatch({ type: "play", id: inst.id });
    api.launchInstance(inst.id).catch((err) => {
      dispatch({ type: "launchFailed", id: inst.id, message: errorText(err) });
    });
  };

  // After a deletion the selection is chosen afresh, whatever was clicked meanwhile.
  const remove = (inst: Instance) => {
    if (!window.confirm("Modpack löschen? Welt-Daten gehen verloren.")) return;
    api.deleteInstance(inst.id).then(
      () => {
        if (!alive()) return;
        setSelection(null);
        void reload().then((list) => list && setSelection(selectionAfter(list, null, jumpTarget)));
      },
      logFailure("delete_instance"),
    );
  };

  return (
    <div className="page library">
      <PageHeader title="Modpacks" hint={`${count} Modpack${count === 1 ? "" : "s"}`}>
        <button type="button" className="btn primary" onClick={() => setCreating(true)}>
          + Neues Modpack
        </button>
      </PageHeader>
      <div className="library-body">
        <InstanceList
          instances={instances}
          runs={runs}
          selection={selection}
          filter={filter}
          onFilter={setFilter}
          onSelect={setSelection}
          onCreate={() => setCreating(true)}
        />
        <section className="instance-detail">
          {selected ? (
            <InstanceDetail
              inst={selected}
              state={stateOf(runs, selected.id)}
              log={log}
              dialogsClosed={dialogsClosed}
              onPlay={() => play(selected)}
              onStop={() => void api.stopInstance(selected.id).catch(logFailure("stop_instance"))}
              onOpenFolder={() => void api.openInstanceFolder(selected.id).catch(logFailure("open_instance_folder"))}
              onDelete={() => remove(selected)}
              onChanged={() => void reload()}
              onOpenDiscover={() => nav.show("discover")}
              fpsButton={
                selected.loader !== "vanilla" && (
                  <FpsBoostButton disabled={fps.running} onClick={() => fps.start(selected.id)} />
                )
              }
            />
          ) : (
            <div className="empty">Wähle ein Modpack.</div>
          )}
        </section>
      </div>
      {fps.modal}
      {crash && crashed && (
        <CrashModal
          key={crash.seq}
          instance={crashed}
          analysis={crash.analysis}
          onClose={() => {
            closeCrash();
            afterDialog();
          }}
          onRetry={() => {
            closeCrash();
            afterDialog();
            play(crashed);
          }}
        />
      )}
      {creating && (
        <NewInstanceDialog
          onClose={() => setCreating(false)}
          onCreated={() => {
            if (!alive()) return;
            setCreating(false);
            void reload();
          }}
        />
      )}
    </div>
  );
}
