// Touch and pointer controls: on-screen levers for the throttles (all three
// together and each alone), the gear lever and the flap lever, and knobs
// turned by dragging. The same controls serve a local run and a served
// screen; what they act through is given (`act`).

// Pixels of pointer travel that make one step of a knob being dragged.
export const dragStep = 12;

const throttles = [
  { name: "throttles", label: "1 2 3" },
  { name: "throttle1", label: "1" },
  { name: "throttle2", label: "2" },
  { name: "throttle3", label: "3" },
];
const flapDetents = [0, 2, 5, 15, 25, 30, 40];

function element(tag, properties = {}, children = []) {
  const e = Object.assign(document.createElement(tag), properties);
  e.append(...children);
  return e;
}

// Wanted on a touch screen, or when the page is opened with ?controls.
export function controlsWanted(params = new URLSearchParams(location.search)) {
  return params.has("controls") || window.matchMedia?.("(pointer: coarse)").matches === true;
}

// The levers, in `container`. act.set(control, value) moves one (names as
// bench/session/controls.h gives them).
export function addControls(container, act) {
  const sliders = new Map();
  const throttleSet = element("fieldset", {}, [element("legend", { textContent: "Throttles" })]);
  for (const t of throttles) {
    const input = element("input", { type: "range", min: -1, max: 1, step: 0.05, value: 0, id: `control-${t.name}` });
    input.setAttribute("aria-label", t.name === "throttles" ? "all three throttles" : `throttle ${t.label}`);
    input.addEventListener("input", () => {
      const value = Number(input.value);
      if (t.name === "throttles") for (const other of sliders.values()) other.value = input.value;
      act.set(t.name, value);
    });
    sliders.set(t.name, input);
    throttleSet.append(element("label", {}, [input, t.label]));
  }
  const gear = element("fieldset", {}, [
    element("legend", { textContent: "Gear" }),
    element("button", { type: "button", id: "control-gear-up", textContent: "Up", onclick: () => act.set("gear", 0) }),
    element("button", { type: "button", id: "control-gear-down", textContent: "Down", onclick: () => act.set("gear", 1) }),
  ]);
  const flaps = element("fieldset", {}, [element("legend", { textContent: "Flaps" })]);
  for (const d of flapDetents)
    flaps.append(element("button", { type: "button", id: `control-flaps-${d}`, textContent: String(d), onclick: () => act.set("flaps", d) }));
  container.append(throttleSet, gear, flaps);
}

// A knob's rectangle turned by dragging: a press on a rectangle that steps
// a value (the increase and decrease cursors) and a drag from there make
// one more click on that rectangle for every `dragStep` pixels the pointer
// travels, each click sent as a click there would be. The press itself is
// the click the mouse or the tap makes.
//   at.pointAt(event) -> [x, y] panel point; at.steps(x, y) -> true over a
//   stepping rectangle; at.click(x, y)
export function dragToTurn(canvas, at) {
  let drag = null;
  canvas.addEventListener("pointerdown", (event) => {
    if (!event.isPrimary || event.button !== 0) return;
    const [x, y] = at.pointAt(event);
    if (!at.steps(x, y)) return;
    drag = { id: event.pointerId, x, y, fromX: event.clientX, fromY: event.clientY };
    canvas.setPointerCapture?.(event.pointerId);
  });
  canvas.addEventListener("pointermove", (event) => {
    if (!drag || event.pointerId !== drag.id) return;
    let travel = Math.hypot(event.clientX - drag.fromX, event.clientY - drag.fromY);
    while (travel >= dragStep) {
      at.click(drag.x, drag.y);
      travel -= dragStep;
      drag.fromX = event.clientX;
      drag.fromY = event.clientY;
    }
  });
  const end = (event) => {
    if (drag && event.pointerId === drag.id) drag = null;
  };
  canvas.addEventListener("pointerup", end);
  canvas.addEventListener("pointercancel", end);
}

// A rectangle's cursor code that steps a value (zanth::cursor_increase, _decrease).
export const stepping = (code) => code === 1 || code === 2;
