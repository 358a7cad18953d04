// How closely the page's pictures must match the PNG renderer's, gauge by
// gauge. A pixel matches where no channel differs by more than `channel`;
// the two rasterisers smooth the edges of text and of turned needles a
// little differently, so up to `direct` of a gauge's pixels may miss, and
// up to `near` may match none of the renderer's pixel and its eight
// neighbours. Measured: at most 0.28% and 0.16% (the altitude alert's large
// digits). Text a pixel lower, needles unsmoothed, text at 90%, a window
// left undimmed at night each miss by far more (0.6% to 10%) somewhere.
export const tolerance = { channel: 24, direct: 0.0045, near: 0.0025 };

// In the page: the canvas `canvasId` against a PNG (base64) of the whole
// panel, over each of `gauges` ({ module, x, y, width, height } on the
// canvas), the PNG read at `box`'s corner. The worst gauge's share of
// pixels that differ, and of those that match nothing near them; with
// `sameSize`, { size } instead when the PNG is not the canvas's size. With
// `night` given, the page's painter first draws the panel under that
// ambient, and once more whole (what stood still then comes from what it
// left), in the same call, so that no update of the page comes between.
export async function compareCanvas(page, { canvasId = "panel", base64, gauges, box = { x: 0, y: 0 }, sameSize = false, night }) {
  return page.evaluate(
    async ({ canvasId, base64, gauges, box, sameSize, night, channel }) => {
      if (night !== undefined) {
        window.page.painter.draw(night);
        window.page.painter.forget();
        window.page.painter.draw(night);
        gauges ??= window.page.bench.gauges;
      }
      const c = document.getElementById(canvasId);
      const ours = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      const bytes = Uint8Array.from(atob(base64), (ch) => ch.charCodeAt(0));
      const image = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
      if (sameSize && (image.width !== c.width || image.height !== c.height))
        return { size: `${c.width}x${c.height} against ${image.width}x${image.height}` };
      const o = new OffscreenCanvas(c.width, c.height).getContext("2d");
      o.drawImage(image, -box.x, -box.y);
      const theirs = o.getImageData(0, 0, c.width, c.height).data;
      const w = c.width, h = c.height;
      const close = (i, j) =>
        Math.abs(ours[i] - theirs[j]) <= channel && Math.abs(ours[i + 1] - theirs[j + 1]) <= channel &&
        Math.abs(ours[i + 2] - theirs[j + 2]) <= channel;
      const matches = (x, y) => {
        const i = 4 * (y * w + x);
        for (let dy = -1; dy <= 1; ++dy)
          for (let dx = -1; dx <= 1; ++dx) {
            const nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < w && ny < h && close(i, 4 * (ny * w + nx))) return true;
          }
        return false;
      };
      let worst = { module: "", share: 0 }, worstDirect = { module: "", share: 0 };
      for (const g of gauges) {
        let missed = 0, differ = 0;
        for (let y = g.y; y < g.y + g.height; ++y)
          for (let x = g.x; x < g.x + g.width; ++x) {
            if (!matches(x, y)) ++missed;
            const i = 4 * (y * w + x);
            if (!close(i, i)) ++differ;
          }
        const share = missed / (g.width * g.height), direct = differ / (g.width * g.height);
        if (share >= worst.share) worst = { module: g.module, share };
        if (direct >= worstDirect.share) worstDirect = { module: g.module, share: direct };
      }
      return { ...worst, direct: worstDirect };
    },
    { canvasId, base64, gauges, box, sameSize, night, channel: tolerance.channel },
  );
}
