"use strict";
// Steps through one recorded run (learn/record/format.py). Everything drawn
// comes from the page's data: the record, each row's reason, each object's
// names, each from the row it comes in force at, the lines an
// experiment's .edit file wrote, and where its transcript departs from the
// program's. The data-* attributes are for the browser test, which also
// reads what the page says.
(() => {
  const data = JSON.parse(document.getElementById("data").textContent);
  const { record, reasons, departures, names } = data;
  const change = data.change || [];
  const rows = record.rows;
  const objects = new Map(record.objects.map((object) => [object.id, object]));
  const exceptions = record.exceptions;
  const byId = (id) => document.getElementById(id);
  const isSet = (value) => value !== null && value !== undefined;

  let index = 0;
  let predicting = false;
  let asking = false;
  let shownFile;

  function element(tag, attributes, ...children) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes || {})) {
      if (value !== null && value !== undefined && value !== false) node.setAttribute(name, value);
    }
    node.append(...children);
    return node;
  }

  // The record's and the reasons' texts mark code with backticks.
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

  // An object's name at row `row`: the last that came in force by then, or,
  // before any has, its first.
  const nameOf = (id, row) => {
    const known = names[id] ? names[id].names : [];
    if (!known.length) return `object ${id}`;
    const shown = known.filter((name) => name.from <= row);
    return (shown.length ? shown[shown.length - 1] : known[0]).name;
  };
  // Where an exception was thrown or caught, as far as the record knows.
  const where = (place) => [place.function ? `in \`${place.function}\`` : "",
    place.file ? `${place.file} line ${place.line}` : ""].filter(Boolean).join(", ") || "at a place the record does not know";

  // -- where objects live -----------------------------------------------------

  // Each object's place: a top-level box (a function's frame, the
  // temporaries its statements made, static storage, the heap) and, inside a
  // frame, perhaps a group of its own (a block, the parameters, the unnamed).
  function placeOf(storage) {
    const owner = storage.function || "the program";
    switch (storage.kind) {
      case "automatic":
        if (storage.block) {
          const [first, last] = storage.block;
          const lines = first === last ? `line ${first}` : `lines ${first}–${last}`;
          return { box: `frame:${owner}`, group: `block:${owner}:${first}-${last}`, heading: `the block at ${lines}` };
        }
        return { box: `frame:${owner}`, group: null };
      case "parameter": return { box: `frame:${owner}`, group: `parameter:${owner}`, heading: "its parameters" };
      case "unnamed": return { box: `frame:${owner}`, group: `unnamed:${owner}`, heading: "unnamed: temporaries or parameters without a name" };
      case "temporary": return { box: `temporary:${owner}`, group: null };
      case "library": return { box: `frame:${owner}`, group: null };
      case "placed": return { box: `frame:${owner}`, group: `placed:${owner}`, heading: "made by placement new in a buffer" };
      default: return { box: storage.kind, group: null };
    }
  }

  // An object's storage at row `row`: an automatic object whose place moves
  // to another function's variable, as a returned object does, is in the
  // frame and block of its last scope that begins at or before that row.
  function storageAt(object, row) {
    const scope = (object.scopes || []).filter((each) => each.from <= row).pop();
    return scope ? { ...object.storage, function: scope.function, block: scope.block } : object.storage;
  }

  function boxHeading(key) {
    const [kind, owner] = key.split(/:(.*)/s);
    if (kind === "frame") return `${owner}'s frame`;
    if (kind === "temporary") return `temporaries made in ${owner}`;
    if (kind === "exception") return "the exception objects";
    if (kind === "thread") return "thread storage";
    return kind === "static" ? "static storage" : "the heap";
  }

  // Frames from main down in order of first sight, each followed by its
  // temporaries; then static storage and the heap.
  const boxes = [];
  for (const object of record.objects) {
    const storages = [object.storage, ...(object.scopes || []).map((scope) => storageAt(object, scope.from))];
    for (const { box } of storages.map(placeOf)) if (!boxes.includes(box)) boxes.push(box);
  }
  const rank = (key) => {
    const [kind, owner] = key.split(/:(.*)/s);
    if (kind === "thread") return [2, 0, 0];
    if (kind === "static") return [2, 1, 0];
    if (kind === "heap") return [3, 0, 0];
    const first = boxes.findIndex((other) => other.endsWith(`:${owner}`));
    return [owner === "main" ? 0 : 1, first, kind === "frame" ? 0 : 1];
  };
  boxes.sort((a, b) => {
    const [x, y] = [rank(a), rank(b)];
    return x[0] - y[0] || x[1] - y[1] || x[2] - y[2];
  });

  const parts = new Map();
  for (const object of record.objects) {
    if (isSet(object.whole)) parts.set(object.whole, [...(parts.get(object.whole) || []), object]);
  }

  // What an object is after row `row`: alive (as the record says), being
  // built (from its construction's first row to its birth), being destroyed
  // (from its death to its destruction's last row), or not there at all.
  function stateAfter(object, row, alive) {
    if (alive.has(object.id)) return "alive";
    const built = object.construction;
    if (built && built.first <= row && row < built.last) return "building";
    const gone = object.destruction;
    if (gone && gone.first <= row && row < gone.last) return "dying";
    return null;
  }

  // The exception that leaves `object`'s constructor, or null.
  function leaving(object) {
    return exceptions.find((exception) => exception.left.includes(object.id)) || null;
  }

  function spanText(what, first, last, row, begins, ends) {
    const start = first === row ? `${what} ${begins[0]} at this row` : `${what} ${begins[1]} at row ${first}`;
    const end = last === row ? `${ends} at this row` : `${ends} at row ${last}`;
    return `${start} and ${end}`;
  }

  // The badges of `object` after row `row`: how far it is built or
  // destroyed, each move or copy made from it, and what this row does to it.
  function badgesOf(object, row, state) {
    const badges = [];
    if (state === "building") {
      const exception = object.construction.completed ? null : leaving(object);
      // Thrown after a row, it leaves the constructor from the next row on.
      if (exception && exception.thrown.after < row) {
        badges.push(["building", `being built: exception ${exception.id}, thrown after row ${exception.thrown.after}, is leaving its constructor`]);
      } else if (object.construction.completed) {
        badges.push(["building", `being built: ${spanText("its construction", object.construction.first, object.construction.last, row, ["begins", "began"], "ends")}`]);
      } else {
        badges.push(["building", object.construction.first === row ? "being built: its construction begins at this row"
          : `being built: its construction began at row ${object.construction.first}`]);
      }
    }
    if (state === "dying") {
      badges.push(["dying", `being destroyed: ${spanText("its destruction", object.destruction.first, object.destruction.last, row, ["begins", "began"], "ends")}`]);
    }
    for (const move of object.moves) {
      // One that wrote no row was made after its row, not at it.
      if (move.first > row || (move.between && move.first === row)) continue;
      const into = nameOf(move.into, row);
      const verb = move.kind === "copy" ? "copy" : "move";
      let text;
      if (move.between) {
        text = `${move.kind === "copy" ? "copied" : "moved"} into ${into} after row ${move.first}`;
      } else if (move.last < row) {
        const rowsText = move.first === move.last ? `row ${move.first}` : `rows ${move.first}–${move.last}`;
        text = `${move.kind === "copy" ? "copied" : "moved"} into ${into} at ${rowsText}`;
      } else if (move.first === move.last) {
        text = `this row ${verb === "copy" ? "copies" : "moves"} it into ${into}`;
      } else {
        text = `its ${verb} into ${into} ${spanText("", move.first, move.last, row, ["begins", "began"], "finishes").trim()}`;
      }
      badges.push([move.last < row ? "moved" : "source", text]);
    }
    if (rows[index].object === object.id) badges.push(["current", "this row works on it"]);
    if (!isSet(object.whole) && names[object.id].bound_to) {
      badges.push(["bound", `lives as long as the reference ${names[object.id].bound_to}`]);
    }
    return badges;
  }

  function partLabel(object) {
    if (object.role && object.role.base) return "base part";
    if (object.role && object.role.member) return `member \`${object.role.member}\``;
    return "part";
  }

  function drawObject(object, row, alive) {
    const drawnParts = (parts.get(object.id) || [])
      .map((part) => drawObject(part, row, alive)).filter((node) => node !== null);
    let state = stateAfter(object, row, alive);
    // A part drawn inside a whole the record tells nothing of: the whole is
    // drawn around it, with no claim about its state.
    if (state === null && drawnParts.length) state = "around";
    if (state === null) return null;
    const isPart = isSet(object.whole);
    const label = element("p", { class: "label" },
      element("span", { class: "type" }, object.type), " ",
      element("span", { class: "name" }, rich(isPart ? partLabel(object) : nameOf(object.id, row))));
    const node = element("div", {
      class: `object type-${object.type.replace(/\W/g, "")}`,
      role: "group",
      "aria-label": `${object.type} ${nameOf(object.id, row)}`.replace(/`/g, ""),
      "data-object-id": object.id,
      "data-state": state,
      "data-current": rows[index].object === object.id ? "true" : null,
    }, label);
    const badges = badgesOf(object, row, state);
    if (badges.length) {
      node.append(element("ul", { class: "badges" }, ...badges.map(([kind, text]) =>
        element("li", { class: `badge ${kind}` }, rich(text)))));
    }
    node.append(...drawnParts);
    return node;
  }

  // Whether a box that holds nothing now is drawn, empty. A function's frame,
  // and the box of the temporaries its statements made, are drawn empty only
  // where the record shows the function on the stack: main while main runs,
  // and the function whose statement wrote the row. Any other frame is left
  // out: the record does not say that it exists now.
  function onStack(key, step) {
    const [kind, owner] = key.split(/:(.*)/s);
    if (kind !== "frame" && kind !== "temporary") return true;
    return owner === step.function || (owner === "main" && step.phase === "main");
  }

  function drawStorages(step) {
    const row = step.row;
    const holder = byId("storages");
    holder.replaceChildren();
    const alive = new Set(step.alive);
    const roots = record.objects.filter((object) => !isSet(object.whole));
    boxes.forEach((key, position) => {
      const headingId = `storage-${position}`;
      const box = element("section", { class: `storage kind-${key.split(":")[0]}`, "data-storage": key, "aria-labelledby": headingId },
        element("h3", { id: headingId }, boxHeading(key)));
      const groups = new Map();
      for (const object of roots) {
        const place = placeOf(storageAt(object, row));
        if (place.box !== key) continue;
        const node = drawObject(object, row, alive);
        if (node === null) continue;
        if (place.group === null) {
          box.append(node);
          continue;
        }
        if (!groups.has(place.group)) {
          const groupId = `${headingId}-${groups.size}`;
          groups.set(place.group, element("section", { class: "group", "data-storage": place.group, "aria-labelledby": groupId },
            element("h4", { id: groupId }, place.heading)));
        }
        groups.get(place.group).append(node);
      }
      box.append(...groups.values());
      if (box.childNodes.length === 1) {
        if (!onStack(key, step)) return;
        box.append(element("p", { class: "empty" }, "nothing here now"));
      }
      holder.append(box);
    });
    // What this row finished: destructions that end here, and constructions
    // that an exception left.
    // An object whose end no destructor's row shows (a trivial destructor, or
    // a delete through a base) ended by this row, not necessarily at it.
    const destroyed = record.objects.filter((object) => object.destruction && object.destruction.last === row);
    const over = record.objects.filter((object) => !object.destruction && object.died === row);
    for (const [ended, kind, said] of [[destroyed, "destroyed", "Destroyed by this row: "],
      [over, "over", "No longer alive, with no row of its own destructor: "]]) {
      if (!ended.length) continue;
      holder.append(element("p", { class: "gone", "data-ended": kind }, said,
        ...ended.flatMap((object, i) => [i ? "; " : "", rich(nameOf(object.id, row))]), "."));
    }
    const abandoned = record.objects.filter((object) => object.construction && !object.construction.completed && object.construction.last === row);
    for (const object of abandoned) {
      const exception = leaving(object);
      holder.append(element("p", { class: "gone", "data-ended": "unfinished" }, "Left unfinished by this row: ", rich(nameOf(object.id, row)),
        exception ? `: exception ${exception.id} left its constructor, so its lifetime never began.`
          : ": its constructor did not complete, so its lifetime never began."));
    }
  }

  // -- source ---------------------------------------------------------------

  const edited = new Map(change.map((file) => [file.file, new Set(file.lines.map((line) => line.line))]));

  // The lines of `file` in the code box `box`, each edited line marked.
  function fillSource(box, file) {
    if (box.dataset.file === file) return;
    box.dataset.file = file;
    const changed = edited.get(file) || new Set();
    const lines = record.sources[file].replace(/\n$/, "").split("\n");
    box.replaceChildren(...lines.map((text, i) => element("div", {
      class: changed.has(i + 1) ? "line edited" : "line", "data-line": i + 1,
    }, element("span", { class: "number", "aria-hidden": "true" }, String(i + 1)),
    element("code", {}, text),
    changed.has(i + 1) ? element("span", { class: "mark" }, "edited") : "")));
  }

  function showSource(file) {
    if (shownFile === file) return;
    shownFile = file;
    const source = byId("source");
    if (!isSet(file)) {
      source.dataset.file = "";
      byId("file").replaceChildren("No source: no frame of this row is the program's own.");
      source.replaceChildren();
      return;
    }
    fillSource(source, file);
    const changed = edited.get(file) || new Set();
    byId("file").replaceChildren(element("code", {}, file),
      changed.size ? " (lines marked “edited” are the experiment’s change)" : "");
  }

  // Marks `line` of the code box `box` with `attribute` and `className`;
  // returns its node, or null.
  function markLine(box, line, attribute, className) {
    for (const old of box.querySelectorAll(`[${attribute}]`)) {
      old.removeAttribute(attribute);
      old.classList.remove(className);
    }
    const target = isSet(line) ? box.querySelector(`[data-line="${line}"]`) : null;
    if (!target) return null;
    target.setAttribute(attribute, "true");
    target.classList.add(className);
    return target;
  }

  // Scrolls the code box `box`, never the page under the reader, to its line
  // `first`, and so that `second` shows too where both fit.
  function reveal(box, first, second) {
    if (!first) return;
    let top = first.offsetTop - box.clientHeight / 3;
    if (second) {
      const low = Math.min(first.offsetTop, second.offsetTop);
      const high = Math.max(first.offsetTop + first.offsetHeight, second.offsetTop + second.offsetHeight);
      if (high - low <= box.clientHeight) top = low - (box.clientHeight - (high - low)) / 2;
    }
    box.scrollTop = Math.max(0, top);
  }

  // The line of the running operation's body, where its file is the
  // program's own: in the statement's box where it is the same file (its
  // node is returned), else in a box of its own below it.
  function showRunning(row) {
    const source = byId("source");
    const inside = byId("inside-source");
    const running = row.running;
    const file = running && isSet(running.file) && isSet(running.line) && record.sources[running.file] !== undefined
      ? running.file : null;
    const here = file !== null && file === row.file;
    for (const mark of source.querySelectorAll(".runs")) mark.remove();
    const marked = markLine(source, here ? running.line : null, "data-running", "running");
    if (marked) marked.append(element("span", { class: "runs" }, "runs"));
    byId("inside").hidden = file === null || here;
    if (file === null || here) {
      markLine(inside, null, "data-running", "running");
      return marked;
    }
    byId("inside-file").replaceChildren("Running ", element("code", {}, running.name), ": ",
      element("code", {}, file), ` line ${running.line}`);
    fillSource(inside, file);
    reveal(inside, markLine(inside, running.line, "data-running", "running"));
    return null;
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
      item.addEventListener("click", () => go(i));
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
    byId("end").hidden = predicting && index < rows.length - 1;
    byId("transcript-note").textContent = predicting
      ? "Predict mode: the rows ahead are hidden."
      : "Rows ahead of this one are shown faded.";
  }

  // -- this row -------------------------------------------------------------

  function describeException(row) {
    const said = [];
    for (const exception of exceptions) {
      const type = exception.type ? ` (\`${exception.type}\`)` : "";
      if (exception.thrown.after === row.row) {
        said.push(`After this row, exception ${exception.id}${type} is thrown ${where(exception.thrown)}.`);
      }
      if (row.unwinding === exception.id) {
        said.push(`This destructor runs as exception ${exception.id}${type} unwinds the stack: it was thrown after row ${exception.thrown.after}.`);
      }
      if (exception.caught && exception.caught.after === row.row) {
        said.push(`After this row, exception ${exception.id} is caught ${where(exception.caught)}.`);
      }
    }
    const box = byId("exception");
    box.replaceChildren(...said.map((text) => element("p", {}, rich(text))));
    box.hidden = !said.length;
    byId("exception-term").hidden = !said.length;
  }

  // How the row's operation builds from its source, as the source's record
  // of its moves and copies says.
  function sourcing(row) {
    const source = objects.get(row.moved_from);
    const made = source ? source.moves.find((move) => move.into === row.object && move.first <= row.row && row.row <= move.last) : null;
    if (!made) return "from";
    return made.kind === "copy" ? "copying from" : "moving from";
  }

  function describeRow(row) {
    byId("row-text").textContent = row.text.trim() === "" ? "(an empty row)" : row.text;
    // The record sees which statement writes a row's first characters only.
    const itself = row.writes > 1 ? "writes this row itself, or at least its start" : "writes this row itself";
    const running = byId("running");
    if (row.running) {
      running.replaceChildren(element("code", {}, row.running.name));
      if (isSet(row.running.file) && record.sources[row.running.file] !== undefined) {
        running.append(` (${row.running.file} line ${row.running.line})`);
      }
      if (isSet(row.object)) running.append(", working on ", rich(nameOf(row.object, row.row)));
      if (isSet(row.moved_from)) running.append(`, ${sourcing(row)} `, rich(nameOf(row.moved_from, row.row)));
    } else {
      running.replaceChildren("nothing called: ", row.function ? element("code", {}, row.function) : "the program",
        ` ${itself}`);
    }
    const statement = byId("statement");
    if (isSet(row.statement)) {
      statement.replaceChildren(element("code", {}, row.statement),
        row.function ? ` in ${row.function}, ` : ", ", `${row.file} line ${row.line}`);
    } else {
      statement.replaceChildren("none of the program's own");
    }
    if (row.phase !== "main") statement.append(` (${row.phase})`);
    const chain = byId("chain");
    if (row.chain.length) {
      chain.replaceChildren(...row.chain.flatMap((name, i) => [i ? " → " : "", element("code", {}, name)]));
    } else {
      chain.replaceChildren(`none: the statement ${itself}`);
    }
    const reason = reasons[index];
    const why = byId("why");
    why.replaceChildren(rich(reason.text));
    if (reason.section) {
      why.append(" ", reason.url ? element("a", { href: reason.url, class: "section" }, reason.section)
        : element("span", { class: "section" }, reason.section));
    }
    describeException(row);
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

  // -- the run as a whole ----------------------------------------------------

  // The lines the experiment's .edit file wrote, every file it changes, and
  // its lines that change how it is built.
  function showChange() {
    if (!data.change) return;
    const box = byId("change");
    const build = data.build || [];
    const count = change.reduce((sum, file) => sum + file.lines.length, 0);
    if (!count && !build.length) {
      box.append(element("p", {}, "Its .edit file writes no line of the sources."));
    } else {
      const files = change.length === 1 ? "1 file" : `${change.length} files`;
      const what = [count ? `${count} ${count === 1 ? "line" : "lines"} in ${files}` : "",
        build.length ? "how it is built" : ""].filter(Boolean).join(", and ");
      const details = element("details", {}, element("summary", {}, `What the experiment changes: ${what}`));
      for (const file of change) {
        details.append(element("p", { class: "file" }, element("code", {}, file.file)),
          element("ul", {}, ...file.lines.map((line) => element("li", { "data-file": file.file, "data-line": line.line },
            `line ${line.line}: `, element("code", {}, line.text.trim() || "(an empty line)")))));
      }
      if (build.length) {
        details.append(element("p", { class: "file" }, count ? "How it is built:" : "How it is built (it writes no line of the sources):"),
          element("ul", {}, ...build.map((line) => element("li", { "data-build": line.line },
            element("code", {}, line.line), ": ", rich(line.text)))));
      }
      box.append(details);
    }
    box.hidden = false;
  }

  // As the C standard describes each signal.
  const signals = {
    SIGABRT: "abnormal termination, such as std::abort causes",
    SIGFPE: "an erroneous arithmetic operation, such as a division by zero",
    SIGILL: "an invalid instruction",
    SIGINT: "an interactive attention signal",
    SIGSEGV: "an invalid access to storage",
    SIGTERM: "a request to terminate",
  };

  // The limit that ended a run, as the record names it.
  const limits = {
    time: "its time limit",
    cpu: "its limit of processor time",
    memory: "its limit of memory",
    processes: "its limit of processes",
    output: "its limit of output",
    "file size": "its limit of file size",
  };

  function endOfRun() {
    const end = record.exit;
    if (end.stopped) {
      const limit = limits[end.stopped] || "a limit";
      return `The run was stopped by the recorder at ${limit}: the program had not ended, and its transcript ends where it was stopped.`;
    }
    if (end.signal) {
      const meaning = signals[end.signal] ? ` (${signals[end.signal]})` : "";
      return `The program was ended by the signal ${end.signal}${meaning}.`;
    }
    if (isSet(end.status)) return `The program exited with status ${end.status}.`;
    return "The record does not say how the program ended.";
  }

  // How the run ended, and its exceptions, where they were thrown and caught.
  function showEnd() {
    const box = byId("end");
    box.append(element("p", { class: "ending" }, endOfRun()));
    for (const exception of exceptions) {
      const type = exception.type ? ` (\`${exception.type}\`)` : "";
      const caught = exception.caught
        ? `caught after row ${exception.caught.after} ${where(exception.caught)}`
        : "never caught";
      const left = exception.left.length
        ? `; it left the constructor of ${exception.left.map((id) => nameOf(id, exception.thrown.after)).join(", ")} unfinished` : "";
      box.append(element("p", { class: "exception-summary" }, rich(`Exception ${exception.id}${type}: thrown after row ${exception.thrown.after} ${where(exception.thrown)}; ${caught}${left}.`)));
    }
    if (record.stderr) {
      box.append(element("p", {}, "It wrote to standard error:"), element("pre", { class: "stderr" }, record.stderr));
    }
    if (record.exit.stopped) {
      const stopped = byId("stopped");
      stopped.textContent = `${endOfRun()} The page shows what it wrote until then.`;
      stopped.hidden = false;
    }
  }

  // -- stepping -------------------------------------------------------------

  // `notice`: what the page says of the step it was asked for, if it is not
  // the one shown; the learner's next step clears it.
  function go(target, verdict, notice) {
    index = Math.max(0, Math.min(rows.length - 1, target));
    byId("notice").textContent = notice || "";
    byId("notice").hidden = !notice;
    const row = rows[index];
    if (asking) closeQuestion();
    showSource(row.file);
    const statement = markLine(byId("source"), row.line, "data-highlighted", "highlighted");
    reveal(byId("source"), statement, showRunning(row));
    markTranscript();
    describeRow(row);
    drawStorages(row);
    const feedback = byId("feedback");
    feedback.hidden = !verdict;
    feedback.textContent = verdict || "";
    for (const [id, stuck] of [["first", index === 0], ["previous", index === 0],
      ["next", index === rows.length - 1], ["last", index === rows.length - 1]]) {
      // aria-disabled, not disabled: a disabled button would drop the focus.
      byId(id).setAttribute("aria-disabled", stuck ? "true" : "false");
    }
    // Steps are counted from 1 to the number of rows; a row keeps its own
    // number, which counts the transcript's newlines and may start at 0.
    byId("status").textContent = `${verdict ? `${verdict} ` : ""}Step ${index + 1} of ${rows.length}, row ${row.row}: ${shownText(row.text)}`;
    const hash = `#row-${row.row}`;
    if (location.hash !== hash) history.replaceState(null, "", hash);
  }

  function forward() {
    if (index >= rows.length - 1) return;
    if (predicting) ask();
    else go(index + 1);
  }

  // The step the address names ([index, notice]): a row past the last opens
  // the last, any other that is not a row of this run the first, and the
  // page says so.
  function rowFromHash() {
    let hash = location.hash;
    try {
      hash = decodeURIComponent(hash);
    } catch {
      // Not percent-encoded text: read as it is.
    }
    const match = /^#row-(.*)$/s.exec(hash);
    if (!match) return [0, null];
    const asked = /^\d+$/.test(match[1]) ? Number(match[1]) : null;
    const found = rows.findIndex((row) => row.row === asked);
    if (found >= 0) return [found, null];
    const [first, last] = [rows[0].row, rows[rows.length - 1].row];
    const range = first === last ? `its only row is row ${first}` : `its rows are ${first} to ${last}`;
    if (asked !== null && asked > last) {
      return [rows.length - 1, `This run has no row ${asked}: ${range}. Shown here is its last, row ${last}.`];
    }
    const named = asked !== null ? `row ${asked}` : `row “${match[1]}”`;
    return [0, `This run has no ${named}: ${range}. Shown here is its first, row ${first}.`];
  }

  function about() {
    if (!departures) {
      return "Each step is one row that the program writes, with the statement that caused it and the objects there after it.";
    }
    let text = `This is the experiment’s own run, marked where it departs from the run of ${departures.baseline}. `;
    const first = departures.rows.findIndex((mark) => mark.added || mark.missing.length || "object_was" in mark);
    const textChanged = departures.after_last.length || departures.rows.some((mark) => mark.added || mark.missing.length);
    const objectChanged = departures.rows.some((mark) => "object_was" in mark);
    const marks = [
      textChanged ? `rows marked + are new and struck-through rows are the ${departures.baseline} run’s only` : "",
      objectChanged ? "rows marked ≠ are the same rows, written for another object" : "",
    ].filter(Boolean);
    text += marks.length
      ? `It departs first at row ${rows[first >= 0 ? first : rows.length - 1].row}: ${marks.join("; ")}.`
      : `Its transcript and its objects are the same as those of ${departures.baseline}.`;
    return text;
  }

  // A run that wrote nothing to standard output has no row to step through:
  // the page says so, and how the run ended and what went to standard error.
  function showSilentRun() {
    byId("about").textContent = record.exit.stopped
      ? "The run was stopped before the program wrote anything to standard output: there is no row to step through."
      : "The program wrote nothing to standard output: there is no row to step through.";
    showEnd();
    // The end says how the run was stopped; there is no row to show "until then".
    byId("stopped").hidden = true;
    byId("about").after(byId("end"));
    byId("end").hidden = false;
    for (const selector of [".controls", ".layout", ".footer"]) document.querySelector(selector).remove();
  }

  function setUp() {
    // Only a learner's run says whether it was sandboxed.
    const unsandboxed = record.sandboxed === false
      ? " This run was not sandboxed (bubblewrap was not available): the program could reach the network and any file that its user may; only its limits held."
      : "";
    if (rows.length === 0) {
      showSilentRun();
      byId("about").textContent += unsandboxed;
      return;
    }
    byId("about").textContent = about() + unsandboxed;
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
      else if (event.key === "Home") go(0);
      else if (event.key === "End") go(rows.length - 1);
      else if (event.key === "Escape" && asking) { closeQuestion(); go(index); byId("next").focus(); }
      else return;
      event.preventDefault();
    });
    const open = () => {
      const [start, notice] = rowFromHash();
      go(start, null, notice);
    };
    window.addEventListener("hashchange", open);
    open();
  }

  setUp();
})();
