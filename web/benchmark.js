// The page's benchmark: whole-panel frames (one update of the host, then the
// whole panel drawn), frames of one update (only what changed drawn) and
// frames where nothing changed, by day and at night with the panel lights
// on, timed in batches; the median batch gives the figure.
// ?seconds=N sets how long each part runs (default 3).

import { Bench } from "./bench.js";
import { Painter } from "./canvas.js";

const seconds = Number(new URLSearchParams(location.search).get("seconds") ?? 3);
const status = document.getElementById("status");

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Milliseconds a call of `work` takes: the median of batches of 10.
function time(work) {
  for (let i = 0; i < 10; ++i) work(); // warm
  const batches = [];
  const end = performance.now() + seconds * 1000;
  while (performance.now() < end) {
    const start = performance.now();
    for (let i = 0; i < 10; ++i) work();
    batches.push((performance.now() - start) / 10);
  }
  return median(batches);
}

async function main() {
  const bench = await Bench.open();
  const painter = new Painter(bench, document.getElementById("panel"));
  await painter.loadFonts();
  bench.start("panel/trijet.toml");
  painter.canvas.width = bench.width;
  painter.canvas.height = bench.height;
  const flush = () => painter.context.getImageData(0, 0, 1, 1); // the drawing done, not only queued

  const update = time(() => bench.step());
  // A whole frame (as after a change of ambient), a frame of one update
  // (only what changed drawn), and a frame where nothing changed.
  const whole = (night) =>
    time(() => {
      bench.step();
      painter.forget();
      painter.draw(night);
      flush();
    });
  const stepped = (night) =>
    time(() => {
      bench.step();
      painter.draw(night);
      flush();
    });
  const idle = (night) =>
    time(() => {
      painter.draw(night);
      flush();
    });
  const day = whole(false), dayStep = stepped(false), dayIdle = idle(false);
  bench.exports.page_set_light(1);
  const night = whole(true), nightStep = stepped(true);
  const result = {
    update_ms: update,
    frame_day_ms: day,
    frame_night_ms: night,
    frame_day_update_ms: dayStep,
    frame_night_update_ms: nightStep,
    frame_idle_ms: dayIdle,
    fps_day: 1000 / day,
    fps_night: 1000 / night,
    agent: navigator.userAgent,
    cores: navigator.hardwareConcurrency,
  };
  status.textContent = JSON.stringify(result, null, 2);
  document.body.dataset.result = JSON.stringify(result);
}

main().catch((error) => {
  status.textContent = error.message;
  document.body.dataset.result = JSON.stringify({ error: error.message });
});
