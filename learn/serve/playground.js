// The playground's page: the editor, the examples, Run, and the run's
// step-through page in place. The server answers POST /run with lines of
// JSON (its place in line, then the answer); a new Run, or leaving the page,
// closes the request, which ends the run on the server. The program lives in
// the link's fragment (#kind=program&name=NAME&code=BASE64URL), so that a
// link hands it to someone else, ready to run.
import { EditorState, StateEffect, StateField, Prec } from "@codemirror/state";
import {
  Decoration, EditorView, GutterMarker, drawSelection, gutter, highlightActiveLine,
  highlightActiveLineGutter, keymap, lineNumbers,
} from "@codemirror/view";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { HighlightStyle, bracketMatching, indentOnInput, syntaxHighlighting } from "@codemirror/language";
import { cpp } from "@codemirror/lang-cpp";
import { tags } from "@lezer/highlight";

const byId = (id) => document.getElementById(id);

// Colours that read at 4.5:1 or more on the editor's white, on its current
// line and on a line marked with an error.
const colours = HighlightStyle.define([
  { tag: [tags.keyword, tags.modifier, tags.controlKeyword, tags.operatorKeyword], color: "#6f1ab1" },
  { tag: [tags.string, tags.character, tags.special(tags.string)], color: "#a31515" },
  { tag: [tags.comment, tags.lineComment, tags.blockComment], color: "#36622b", fontStyle: "italic" },
  { tag: [tags.number, tags.bool, tags.null, tags.atom], color: "#0b6a4f" },
  { tag: [tags.typeName, tags.className, tags.namespace, tags.standard(tags.typeName)], color: "#0b5394" },
  { tag: [tags.function(tags.variableName), tags.function(tags.definition(tags.variableName)), tags.definition(tags.variableName)], color: "#1f4f8f" },
  { tag: [tags.processingInstruction, tags.meta], color: "#6b4400" },
  { tag: tags.invalid, color: "#a61b1b" },
]);
const body = document.body;

// The lines a compile error points at, marked until the next run or edit.
const setProblems = StateEffect.define();
const problemLines = StateField.define({
  create: () => Decoration.none,
  update(marks, transaction) {
    for (const effect of transaction.effects) {
      if (effect.is(setProblems)) {
        const doc = transaction.state.doc;
        const lines = [...new Set(effect.value.map((problem) => problem.line))]
          .filter((line) => line >= 1 && line <= doc.lines).sort((a, b) => a - b);
        return Decoration.set(lines.map((line) => Decoration.line({
          class: "cm-error-line",
          attributes: { title: effect.value.filter((problem) => problem.line === line)
            .map((problem) => `${problem.severity}: ${problem.message}`).join("\n") },
        }).range(doc.line(line).from)));
      }
    }
    return transaction.docChanged ? Decoration.none : marks.map(transaction.changes);
  },
  provide: (field) => EditorView.decorations.from(field),
});

class ProblemMarker extends GutterMarker {
  toDOM() {
    const mark = document.createElement("span");
    mark.textContent = "✖";
    mark.setAttribute("aria-label", "compile error");
    return mark;
  }
}
const problemMarker = new ProblemMarker();
const problemGutter = gutter({
  class: "cm-error-gutter",
  lineMarker(view, line) {
    const marks = view.state.field(problemLines);
    let found = false;
    marks.between(line.from, line.from, () => { found = true; });
    return found ? problemMarker : null;
  },
  lineMarkerChange: (update) => update.transactions.some((transaction) =>
    transaction.effects.some((effect) => effect.is(setProblems)) || transaction.docChanged),
});

// base64url of UTF-8, both ways: the fragment holds any program's text.
function encode(text) {
  const bytes = new TextEncoder().encode(text);
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}
function decode(text) {
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return new TextDecoder("utf-8", { fatal: true }).decode(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
}

let examples = [];
let current = { kind: "program", name: "program" };
let running = null;
let pageUrl = null;

function say(state, text) {
  body.dataset.state = state;
  byId("status").textContent = text;
}

function showProblems(answer) {
  const list = byId("problem-list");
  list.replaceChildren();
  for (const problem of answer.diagnostics.filter((found) => found.severity === "error")) {
    const item = document.createElement("li");
    const go = document.createElement("button");
    go.type = "button";
    go.textContent = `Line ${problem.line}: ${problem.message}`;
    go.addEventListener("click", () => {
      const line = editor.state.doc.line(Math.min(problem.line, editor.state.doc.lines));
      editor.dispatch({ selection: { anchor: line.from + Math.max(0, problem.column - 1) }, scrollIntoView: true });
      editor.focus();
    });
    item.append(go);
    list.append(item);
  }
  byId("compiler").textContent = answer.compile;
  byId("problems").hidden = false;
  editor.dispatch({ effects: setProblems.of(answer.diagnostics.filter((found) => found.severity === "error")) });
}

function showPage(answer) {
  if (pageUrl) URL.revokeObjectURL(pageUrl);
  pageUrl = URL.createObjectURL(new Blob([answer.page], { type: "text/html" }));
  const frame = byId("steps");
  byId("result").hidden = false;
  frame.addEventListener("load", () => {
    frame.scrollIntoView({ block: "start" });
    frame.contentWindow.focus();
    body.dataset.state = "page";
  }, { once: true });
  frame.src = pageUrl;
  const notes = answer.notes.filter((note) => !note.startsWith("the compiler warned"));
  byId("status").textContent = notes.length ? `It ran, and ${notes.join("; ")}.` : "It ran: step through it below.";
}

function answered(answer) {
  if ("page" in answer) {
    showPage(answer);
  } else if ("compile" in answer) {
    const lines = [...new Set(answer.diagnostics.filter((found) => found.severity === "error").map((found) => found.line))];
    say("compile", lines.length
      ? `It does not compile: the compiler stopped at line${lines.length > 1 ? "s" : ""} ${lines.join(", ")}, marked in the editor.`
      : "It does not compile: see what the compiler printed below.");
    showProblems(answer);
  } else {
    say("error", `No page: ${answer.error}`);
  }
}

// A program is called by its example's name until it is made another; an
// experiment keeps its name, which its page is known by.
function nameOf(text) {
  if (current.kind === "experiment") return current.name;
  const example = examples.find((found) => found.kind === "program" && found.name === current.name);
  return example && example.text !== text ? "my-program" : current.name;
}

function placeText(place) {
  return place === 0 ? "Compiling and running…" : `Waiting for the server: number ${place} in line…`;
}

async function run() {
  if (running) running.abort();
  const controller = new AbortController();
  running = controller;
  byId("problems").hidden = true;
  // The last run's page is of another program now.
  byId("result").hidden = true;
  editor.dispatch({ effects: setProblems.of([]) });
  say("waiting", "Sending it to the server…");
  try {
    const response = await fetch("/run", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ kind: current.kind, name: nameOf(editor.state.doc.toString()), text: editor.state.doc.toString() }),
      signal: controller.signal,
    });
    if (!response.ok) {
      const text = (await response.text()).trim();
      say(response.status === 429 || response.status === 503 ? "busy" : "refused",
        response.status === 429 || response.status === 503 ? `The server is busy: try again in a moment. (${text})` : text);
      return;
    }
    const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
    let buffer = "";
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      buffer += value;
      let end;
      while ((end = buffer.indexOf("\n")) >= 0) {
        const line = buffer.slice(0, end).trim();
        buffer = buffer.slice(end + 1);
        if (!line) continue;
        const step = JSON.parse(line);
        if ("place" in step && Object.keys(step).length === 1) {
          say(step.place === 0 ? "running" : "waiting", placeText(step.place));
        } else {
          answered(step);
        }
      }
    }
  } catch (error) {
    if (controller.signal.aborted) return;
    say("error", `The server did not answer: ${error.message}`);
  } finally {
    if (running === controller) running = null;
  }
}

function load(kind, name, text, said) {
  current = { kind, name };
  editor.dispatch({ changes: { from: 0, to: editor.state.doc.length, insert: text }, effects: setProblems.of([]) });
  byId("problems").hidden = true;
  say("ready", said);
}

function fromFragment() {
  const fields = new URLSearchParams(location.hash.slice(1));
  if (!fields.has("code")) return false;
  const kind = fields.get("kind") === "experiment" ? "experiment" : "program";
  const name = /^[a-z0-9][a-z0-9-]{0,39}$/.test(fields.get("name") || "") ? fields.get("name") : "program";
  let text;
  try {
    text = decode(fields.get("code"));
  } catch {
    say("refused", "This link's program cannot be read: it was cut short or changed.");
    return true;
  }
  const matching = examples.find((example) => example.kind === kind && example.name === name);
  byId("example").value = matching ? matching.id : "";
  load(kind, name, text, "The program from your link is ready: Run it (or press Ctrl+Enter).");
  byId("run").focus();
  return true;
}

function share() {
  const text = editor.state.doc.toString();
  const fields = new URLSearchParams({ kind: current.kind, name: nameOf(text), code: encode(text) });
  window.history.replaceState(null, "", `#${fields}`);
  const link = byId("link");
  link.value = location.href;
  byId("link-line").hidden = false;
  link.select();
  navigator.clipboard?.writeText(location.href).then(
    () => say(body.dataset.state, "The link holds the program: it is copied, ready to hand on."),
    () => say(body.dataset.state, "The link holds the program: copy it from the box."));
}

const editor = new EditorView({
  parent: byId("editor"),
  state: EditorState.create({
    doc: "",
    extensions: [
      Prec.highest(keymap.of([{ key: "Mod-Enter", run: () => { run(); return true; } }])),
      lineNumbers(), problemGutter, highlightActiveLineGutter(), highlightActiveLine(), history(),
      drawSelection(), indentOnInput(), bracketMatching(),
      syntaxHighlighting(colours), cpp(), problemLines,
      keymap.of([...defaultKeymap, ...historyKeymap]),
      EditorView.lineWrapping,
      // A tab stop of its own, so that its scrolling region is reached by the keyboard.
      EditorView.contentAttributes.of({ "aria-label": "C++ program", tabindex: "0" }),
    ],
  }),
});

async function start() {
  examples = await (await fetch("/examples.json")).json();
  const select = byId("example");
  const own = new Option("Your own program (from a link)", "");
  own.hidden = true;
  select.append(own, ...examples.map((example) => new Option(example.title, example.id)));
  select.addEventListener("change", () => {
    const example = examples.find((found) => found.id === select.value);
    if (example) load(example.kind, example.name, example.text, `${example.title}: edit it, or Run it as it is.`);
  });
  byId("run").addEventListener("click", run);
  byId("share").addEventListener("click", share);
  // Outside the editor too; the editor's own key binding has handled it there.
  document.addEventListener("keydown", (event) => {
    if (event.defaultPrevented) return;
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      run();
    }
  });
  window.addEventListener("hashchange", fromFragment);
  window.addEventListener("pagehide", () => running?.abort());
  if (!fromFragment()) {
    select.value = examples[0].id;
    load(examples[0].kind, examples[0].name, examples[0].text, `${examples[0].title}: edit it, or Run it as it is.`);
  }
}

start();
