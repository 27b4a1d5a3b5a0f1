// Copies v86's libv86.js with one fix to its canvas text renderer: the renderer fills each
// run of one foreground colour across a row, but the variable holding the run's colour is
// not reset at the start of a row, so a row that starts in the colour the row above ended
// in never opens its first run and its text is not drawn. The fix resets that variable
// with the row's other run state. The text of the pinned build is matched exactly, so a
// new v86 version stops the build here until the fix is checked against it.
// Usage: node tools/web_patch_v86.mjs IN OUT
import { readFileSync, writeFileSync } from "node:fs";

const [input, output] = process.argv.slice(2);
if (!input || !output) {
    console.error("usage: node tools/web_patch_v86.mjs IN OUT");
    process.exit(2);
}
// In the row loop: Ia is where the foreground run began, L its colour; Pa and Qa the same
// for the background, which is right already (declared per row).
const before = "if(0===N)var L=0;else{v=0;for(let ya=0,ba=0,za=0;ya<t;++ya,ba+=U){" +
               "if(!F[ya]){za+=R;continue}++v;P.clearRect(0,xa,N,U);let Ia,Pa,Qa;";
const after = before + "L=void 0;";
const source = readFileSync(input, "utf8");
const at = source.indexOf(before);
if (at < 0 || source.indexOf(before, at + 1) >= 0) {
    console.error(`${input}: the canvas text row loop is not the one this fix was made for ` +
                  "(another v86 version?); check the fix against it and update tools/web_patch_v86.mjs");
    process.exit(1);
}
writeFileSync(output, source.slice(0, at) + after + source.slice(at + before.length));
