"use strict";
// Steps through one recorded run. Everything drawn comes from the record in
// the page; the data-* attributes are what the browser test compares with
// that record.
(() => {
  const data = JSON.parse(document.getElementById("data").textContent);
  const record = data.record;
  const departures = data.departures;
  const rows = record.rows;
  const objects = new Map(record.objects.map((object) => [object.id, object]));
  const byId = (id) => document.getElementById(id);

  let index = 0;
  let predicting = false;
  let asking = false;
  let shownFile = null;

  function element(tag, attributes, ...children) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes || {})) {
      if (value !== null && value !== undefined && value !== false) node.setAttribute(name, value);
    }
    node.append(...children);
    return node;
  }

  // The record's texts mark code with backticks, as the README does.
  function rich(text) {
    const fragment = document.createDocumentFragment();
    String(text).split("`").forEach((piece, i) => {
      if (piece) fragment.append(i % 2 ? element("code", {}, piece) : piece);
    });
    return fragment;
  }

  function shownText(text) {
    return text.trim() === "" ? "(an empty row)" : text.trim();
  }

  // -- storage and objects --------------------------------------------------

  function storageKey(storage) {
    return `${storage.kind}:${storage.function || ""}`;
  }

  function storageLabel(storage) {
    const owner = storage.function || "the program";
    switch (storage.kind) {
      case "frame": return `${owner}'s frame`;
      case "temporary": return `temporaries made in ${owner}`;
      case "static": return "static storage";
      case "heap": return "the heap";
      default: return `${storage.kind} storage`;
    }
  }

  // Frames as a stack from main down, each with its temporaries; then static
  // storage and the heap.
  function storageOrder(storage, firstSeen) {
    const kinds = { frame: 0, temporary: 1 };
    if (storage.kind in kinds) {
      const rank = storage.function === "main" ? -1 : firstSeen;
      return [0, rank, kinds[storage.kind]];
    }
    return [storage.kind === "static" ? 1 : 2, firstSeen, 0];
  }

  const storages = [];
  for (const [position, object] of record.objects.entries()) {
    const key = storageKey(object.storage);
    if (!storages.some((storage) => storage.key === key)) {
      storages.push({ key, storage: object.storage, order: storageOrder(object.storage, position) });
    }
  }
  storages.sort((a, b) => {
    for (let i = 0; i < 3; i += 1) if (a.order[i] !== b.order[i]) return a.order[i] - b.order[i];
    return 0;
  });

  const parts = new Map();
  for (const object of record.objects) {
    if (object.whole !== null && object.whole !== undefined) {
      if (!parts.has(object.whole)) parts.set(object.whole, []);
      parts.get(object.whole).push(object);
    }
  }

  const isSet = (value) => value !== null && value !== undefined;

  // What a drawn object is after `row`: alive; a whole still being built
  // around its parts, or already being destroyed around them; or null, not
  // drawn at all.
  function stateAfter(object, row, drawnParts) {
    const born = isSet(object.born) && object.born <= row;
    const dead = isSet(object.died) && object.died <= row;
    if (born && !dead) return "alive";
    if (drawnParts.length === 0) return null;
    return dead ? "dying" : "building";
  }

  function objectLabel(object) {
    if (isSet(object.whole)) {
      return object.role === "base" ? `${object.type} part` : `${object.type}, ${object.role || "part"}`;
    }
    return `${object.type} ${object.name}`;
  }

  function drawObject(object, row) {
    const drawnParts = (parts.get(object.id) || [])
      .map((part) => drawObject(part, row)).filter((node) => node !== null);
    const state = stateAfter(object, row, drawnParts);
    if (state === null) return null;
    const moved = isSet(object.moved_from_at) && object.moved_from_at <= row;
    const current = rows[index].object === object.id;
    const label = element("p", { class: "label" },
      element("span", { class: "type" }, object.type), " ",
      element("span", { class: "name" }, rich(isSet(object.whole) ? labelOfPart(object) : object.name)));
    const badges = element("p", { class: "badges" });
    if (state === "building") badges.append(element("span", { class: "badge" }, "being built"));
    if (state === "dying") badges.append(element("span", { class: "badge" }, "being destroyed"));
    if (moved) badges.append(element("span", { class: "badge moved" }, `moved from at row ${object.moved_from_at}`));
    if (current) badges.append(element("span", { class: "badge current" }, "this row works on it"));
    if (rows[index].moved_from === object.id) badges.append(element("span", { class: "badge source" }, "this row moves from it"));
    const node = element("div", {
      class: `object type-${object.type.replace(/\W/g, "")}`,
      role: "group",
      "aria-label": objectLabel(object).replace(/`/g, ""),
      "data-object-id": object.id,
      "data-state": state,
      "data-moved": moved ? "true" : "false",
      "data-current": current ? "true" : null,
      "data-source": rows[index].moved_from === object.id ? "true" : null,
    }, label);
    if (badges.childNodes.length) node.append(badges);
    node.append(...drawnParts);
    return node;
  }

  function labelOfPart(object) {
    return object.role === "base" ? "base part" : object.role || "part";
  }

  function drawStorages(row) {
    const holder = byId("storages");
    holder.replaceChildren();
    for (const { key, storage } of storages) {
      const roots = record.objects.filter((object) => !isSet(object.whole) && storageKey(object.storage) === key);
      const drawn = roots.map((object) => drawObject(object, row)).filter((node) => node !== null);
      const headingId = `storage-${storages.findIndex((s) => s.key === key)}`;
      const box = element("section", { class: `storage kind-${storage.kind}`, "data-storage": key, "aria-labelledby": headingId },
        element("h3", { id: headingId }, storageLabel(storage)));
      box.append(...(drawn.length ? drawn : [element("p", { class: "empty" }, "nothing alive here")]));
      holder.append(box);
    }
    const gone = record.objects.filter((object) => object.died === row);
    if (gone.length) {
      holder.append(element("p", { class: "gone" }, "Destroyed by this row: ",
        ...gone.flatMap((object, i) => [i ? "; " : "", rich(object.name)])));
    }
  }

  // -- source ---------------------------------------------------------------

  const edited = (departures && departures.edited_lines) || {};

  function showSource(file) {
    if (shownFile === file) return;
    shownFile = file;
    const source = byId("source");
    source.dataset.file = file;
    const changed = new Set(edited[file] || []);
    byId("file").replaceChildren(element("code", {}, file),
      changed.size ? " (lines marked “edited” are the experiment’s change)" : "");
    const lines = record.sources[file].replace(/\n$/, "").split("\n");
    source.replaceChildren(...lines.map((text, i) => element("div", {
      class: changed.has(i + 1) ? "line edited" : "line", "data-line": i + 1,
    }, element("span", { class: "number", "aria-hidden": "true" }, String(i + 1)),
    element("code", {}, text),
    changed.has(i + 1) ? element("span", { class: "mark" }, "edited") : "")));
  }

  function highlightLine(line) {
    const source = byId("source");
    for (const old of source.querySelectorAll("[data-highlighted]")) {
      old.removeAttribute("data-highlighted");
      old.classList.remove("highlighted");
    }
    const target = source.querySelector(`[data-line="${line}"]`);
    if (!target) return;
    target.setAttribute("data-highlighted", "true");
    target.classList.add("highlighted");
    // Only the source box scrolls, never the page under the reader.
    source.scrollTop = Math.max(0, target.offsetTop - source.clientHeight / 3);
  }

  // -- transcript -----------------------------------------------------------

  const transcriptItems = [];

  function buildTranscript() {
    const list = byId("transcript");
    const ghost = (missing, reachedAt) => {
      const item = element("li", { class: "ghost", "data-ghost-of": missing.row },
        element("span", { class: "number", "aria-hidden": "true" }, "−"),
        element("span", { class: "sr-only" }, `Only in the ${departures.baseline} run, its row ${missing.row}: `),
        element("span", { class: "text" }, missing.text));
      transcriptItems.push({ item, reachedAt });
      return item;
    };
    rows.forEach((row, i) => {
      const mark = departures ? departures.rows[i] : null;
      if (mark) for (const missing of mark.missing) list.append(ghost(missing, i));
      const item = element("li", { "data-row": row.row, class: mark && mark.added ? "added" : null },
        element("span", { class: "number" }, String(row.row)),
        mark && mark.added ? element("span", { class: "sr-only" }, "new in this run: ") : "",
        element("span", { class: "text" }, row.text),
        row.text.trim() === "" ? element("span", { class: "empty-note" }, "(empty row)") : "");
      if (mark && mark.added) item.dataset.departure = "added";
      else if (mark && "object_was" in mark) {
        item.dataset.departure = "object";
        item.classList.add("other-object");
        item.querySelector(".text").before(element("span", { class: "sr-only" }, "on another object than before: "));
      }
      transcriptItems.push({ item, reachedAt: i });
      list.append(item);
    });
    if (departures) for (const missing of departures.after_last) list.append(ghost(missing, rows.length - 1));
  }

  function markTranscript() {
    for (const { item, reachedAt } of transcriptItems) {
      const ahead = reachedAt > index;
      item.classList.toggle("ahead", ahead);
      item.hidden = ahead && predicting;
      if (item.dataset.row !== undefined && reachedAt === index) item.setAttribute("aria-current", "step");
      else item.removeAttribute("aria-current");
    }
    // How the run ended is a row ahead too, until the last.
    byId("end").hidden = !record.exit || (predicting && index < rows.length - 1);
    byId("transcript-note").textContent = predicting
      ? "Predict mode: the rows ahead are hidden."
      : "Rows ahead of this one are shown faded.";
  }

  // -- this row -------------------------------------------------------------

  function describeRow(row) {
    byId("row-text").textContent = row.text.trim() === "" ? "(an empty row: the closing newlines)" : row.text;
    const running = byId("running");
    if (row.running) {
      running.replaceChildren(element("code", {}, row.running));
      if (isSet(row.object) && objects.has(row.object)) {
        running.append(", working on ", rich(objects.get(row.object).name));
      }
      if (isSet(row.moved_from) && objects.has(row.moved_from)) {
        running.append(", moving from ", rich(objects.get(row.moved_from).name));
      }
    } else {
      running.replaceChildren(`no member function: ${row.function || "the program"} writes this row itself`);
    }
    const statement = row.statement || (record.sources[row.file].split("\n")[row.line - 1] || "").trim();
    byId("statement").replaceChildren(element("code", {}, statement),
      row.function ? ` in ${row.function}, ` : ", ", `${row.file} line ${row.line}`);
    const chain = byId("chain");
    if (row.chain.length) {
      chain.replaceChildren(...row.chain.flatMap((name, i) => [i ? " → " : "", element("code", {}, name)]));
    } else {
      chain.replaceChildren("none: the statement writes the row itself");
    }
    byId("why").replaceChildren(rich(row.why || ""));
    const box = byId("departure");
    const mark = departures ? departures.rows[index] : null;
    const lacking = mark ? mark.missing.concat(index === rows.length - 1 ? departures.after_last : []) : [];
    box.replaceChildren();
    if (mark && mark.added) {
      box.append(element("p", {}, element("strong", {}, "Departs here: "),
        `the ${departures.baseline} run writes no such row at this point.`));
    }
    if (mark && "object_was" in mark) {
      box.append(element("p", {}, element("strong", {}, "Departs here: "),
        `the ${departures.baseline} run writes this row too, but its operation worked on `,
        mark.object_was === null ? "no traced object" : rich(mark.object_was), " there."));
    }
    if (lacking.length) {
      box.append(element("p", {}, element("strong", {}, "Departs here: "),
        `the ${departures.baseline} run also wrote these rows here, which this run does not:`),
      element("ul", {}, ...lacking.map((missing) => element("li", {},
        `its row ${missing.row}: `, element("code", {}, shownText(missing.text))))));
    }
    box.hidden = box.childNodes.length === 0;
  }

  // -- predicting -----------------------------------------------------------

  const choices = [...new Set(rows.map((row) => row.text))].sort((a, b) => shownText(a).localeCompare(shownText(b)));

  function ask() {
    asking = true;
    const next = rows[index + 1];
    byId("question-text").textContent = `What does row ${next.row} print?`;
    byId("choices").replaceChildren(...choices.map((text) => {
      const button = element("button", { type: "button", class: "choice" }, element("code", {}, shownText(text)));
      button.addEventListener("click", () => answer(text));
      return button;
    }));
    byId("question").hidden = false;
    byId("feedback").hidden = true;
    byId("status").textContent = `Row ${rows[index].row}. Predict row ${next.row}: choose what it prints.`;
    byId("choices").querySelector("button").focus();
  }

  function closeQuestion() {
    asking = false;
    byId("question").hidden = true;
  }

  function answer(text) {
    const next = rows[index + 1];
    const verdict = text === next.text
      ? `Right: row ${next.row} is “${shownText(next.text)}”.`
      : `Not this time: you chose “${shownText(text)}”; row ${next.row} is “${shownText(next.text)}”.`;
    closeQuestion();
    go(index + 1, verdict);
    byId("next").focus();
  }

  // The experiment's edit, line by line, whichever files it touches.
  function showChange() {
    const files = Object.keys(edited).filter((file) => file in record.sources).sort();
    const box = byId("change");
    if (!files.length) return;
    const count = files.reduce((sum, file) => sum + edited[file].length, 0);
    const details = element("details", {}, element("summary", {},
      `What the experiment changes: ${count} ${count === 1 ? "line" : "lines"} of its source`));
    box.append(details);
    for (const file of files) {
      const lines = record.sources[file].split("\n");
      details.append(element("p", { class: "file" }, element("code", {}, file)),
        element("ul", {}, ...edited[file].map((line) => element("li", {},
          `line ${line}: `, element("code", {}, (lines[line - 1] || "").trim() || "(an empty line)")))));
    }
    box.hidden = false;
  }

  // How the process ended, where the record knows: its status, a signal, and
  // what it wrote to standard error.
  function showEnd() {
    const end = record.exit;
    if (!end) return;
    const parts = [end.signal ? `The program was ended by signal ${end.signal}.`
      : `The program exited with status ${end.status}.`];
    const box = byId("end");
    box.append(element("p", {}, ...parts));
    if (record.stderr) {
      box.append(element("p", {}, "It wrote to standard error:"), element("pre", { class: "stderr" }, record.stderr));
    }
  }

  // -- stepping -------------------------------------------------------------

  function go(target, verdict) {
    index = Math.max(0, Math.min(rows.length - 1, target));
    const row = rows[index];
    if (asking) closeQuestion();
    showSource(row.file);
    highlightLine(row.line);
    markTranscript();
    describeRow(row);
    drawStorages(row.row);
    const feedback = byId("feedback");
    feedback.hidden = !verdict;
    feedback.textContent = verdict || "";
    for (const [id, stuck] of [["first", index === 0], ["previous", index === 0],
      ["next", index === rows.length - 1], ["last", index === rows.length - 1]]) {
      // aria-disabled, not disabled: a disabled button would drop the focus.
      byId(id).setAttribute("aria-disabled", stuck ? "true" : "false");
    }
    byId("status").textContent = `${verdict ? `${verdict} ` : ""}Row ${row.row} of ${rows[rows.length - 1].row}: ${shownText(row.text)}`;
    const hash = `#row-${row.row}`;
    if (location.hash !== hash) history.replaceState(null, "", hash);
  }

  function forward() {
    if (index >= rows.length - 1) return;
    if (predicting) ask();
    else go(index + 1);
  }

  function rowFromHash() {
    const match = /^#row-(\d+)$/.exec(location.hash);
    const found = match ? rows.findIndex((row) => row.row === Number(match[1])) : -1;
    return found < 0 ? 0 : found;
  }

  function setUp() {
    let about = departures
      ? `This is the experiment’s own run, marked where it departs from the run of ${departures.baseline}. `
      : "Each step is one row that the program writes, with the statement that caused it and the objects alive after it. ";
    if (departures) {
      const first = departures.rows.findIndex((mark) => mark.added || mark.missing.length || "object_was" in mark);
      const textChanged = departures.after_last.length || departures.rows.some((mark) => mark.added || mark.missing.length);
      const objectChanged = departures.rows.some((mark) => "object_was" in mark);
      const marks = [
        textChanged ? `rows marked + are new and struck-through rows are the ${departures.baseline} run’s only` : "",
        objectChanged ? "rows marked ≠ are the same rows, written for another object" : "",
      ].filter(Boolean);
      about += marks.length
        ? `It departs first at row ${rows[first >= 0 ? first : rows.length - 1].row}: ${marks.join("; ")}. `
        : `Its transcript and its objects are the same as those of ${departures.baseline}. `;
    }
    byId("about").replaceChildren(record.about ? rich(`${record.about} `) : "", about);
    showChange();
    showEnd();
    buildTranscript();
    byId("first").addEventListener("click", () => go(0));
    byId("previous").addEventListener("click", () => go(index - 1));
    byId("next").addEventListener("click", forward);
    byId("last").addEventListener("click", () => go(rows.length - 1));
    byId("reveal").addEventListener("click", () => {
      closeQuestion();
      go(index + 1);
      byId("next").focus();
    });
    byId("predict").addEventListener("click", () => {
      predicting = !predicting;
      byId("predict").setAttribute("aria-pressed", String(predicting));
      go(index);
    });
    document.addEventListener("keydown", (event) => {
      if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
      if (event.key === "ArrowRight" && !asking) forward();
      else if (event.key === "ArrowLeft") go(index - 1);
      else if (event.key === "Escape" && asking) { closeQuestion(); go(index); byId("next").focus(); }
      else return;
      event.preventDefault();
    });
    window.addEventListener("hashchange", () => go(rowFromHash()));
    go(rowFromHash());
  }

  setUp();
})();
