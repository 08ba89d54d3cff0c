// The interim page: the product name and the instances the back end knows.
const root = document.getElementById("root");

function el(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

root.append(el("h1", "", "Zarvi Launcher"), el("p", "subtitle", "Instanzen"));
const list = el("ul", "instances");
const status = el("p", "empty", "Lade …");
root.append(list, status);

async function refresh() {
  try {
    const instances = await window.zarvi.invoke("list_instances");
    list.replaceChildren(
      ...instances.map((inst) => {
        const item = el("li", "instance");
        item.dataset.id = inst.id;
        item.append(el("span", "name", inst.name), el("span", "version", inst.version_id));
        return item;
      }),
    );
    status.className = "empty";
    status.textContent = instances.length === 0 ? "Noch keine Instanzen." : "";
  } catch (err) {
    status.className = "error";
    status.textContent = String(err);
  }
}

refresh();
