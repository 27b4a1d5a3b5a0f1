// Drives the web page (build/web, from tools/web.sh) in headless Chromium through a whole new
// installation: each screen read from the emulator's VGA memory must equal its golden screen
// in text and attributes, and the canvas must show it in the VGA font and the attribute's
// colours; then the installed files are downloaded as a ZIP and checked against the sample,
// and after "Start again" Esc on the terms screen cancels.
// Usage: node tests/web/page_test.mjs WEB_DIR RELEASE_TOOL GOLDEN_DIR [SCREENSHOT.png]
// It serves WEB_DIR itself on 127.0.0.1 and stops the server and the browser at the end;
// everything it writes goes into a temporary folder it removes.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, rmSync, readFileSync, readdirSync, existsSync, statSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { gunzipSync } from "node:zlib";
import { join, dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const [webDir, releaseTool, goldenDir, screenshotPath] = process.argv.slice(2);
if (!webDir || !releaseTool || !goldenDir) {
    console.error("usage: node tests/web/page_test.mjs WEB_DIR RELEASE_TOOL GOLDEN_DIR [SCREENSHOT.png]");
    process.exit(2);
}
const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const SAMPLE_DATE = "19930826.080000";  // the date and time every installed file carries
const STATE_FILE = "QVARLIN.INS";  // the installer's state file, beside the installed files
const SCREEN_TIMEOUT_MS = 30000;
const STABLE_MS = 150;  // a screen unchanged this long is drawn and waits for a key

function fail(message) {
    throw new Error(message);
}

function findPuppeteer() {
    try {
        return createRequire(join(repo, "web", "package.json"))("puppeteer-core");
    } catch {
        fail("puppeteer-core is missing from web/node_modules: tools/web.sh installs it (npm ci in web/)");
    }
}

function findChromium() {
    for (const name of ["chromium", "chromium-browser"]) {
        try {
            return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
        } catch { /* try the next name */ }
    }
    fail("Chromium is missing: tools/setup.sh installs Debian's chromium");
}

// ---- The golden screens ------------------------------------------------------------------

const CP437_LOW = [
    0x0020, 0x263a, 0x263b, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25d8, 0x25cb, 0x25d9, 0x2642,
    0x2640, 0x266a, 0x266b, 0x263c, 0x25ba, 0x25c4, 0x2195, 0x203c, 0x00b6, 0x00a7, 0x25ac, 0x21a8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221f, 0x2194, 0x25b2, 0x25bc];
const CP437_HIGH = [
    0x00c7, 0x00fc, 0x00e9, 0x00e2, 0x00e4, 0x00e0, 0x00e5, 0x00e7, 0x00ea, 0x00eb, 0x00e8, 0x00ef,
    0x00ee, 0x00ec, 0x00c4, 0x00c5, 0x00c9, 0x00e6, 0x00c6, 0x00f4, 0x00f6, 0x00f2, 0x00fb, 0x00f9,
    0x00ff, 0x00d6, 0x00dc, 0x00a2, 0x00a3, 0x00a5, 0x20a7, 0x0192, 0x00e1, 0x00ed, 0x00f3, 0x00fa,
    0x00f1, 0x00d1, 0x00aa, 0x00ba, 0x00bf, 0x2310, 0x00ac, 0x00bd, 0x00bc, 0x00a1, 0x00ab, 0x00bb,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255d, 0x255c, 0x255b, 0x2510, 0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f,
    0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,
    0x03b1, 0x00df, 0x0393, 0x03c0, 0x03a3, 0x03c3, 0x00b5, 0x03c4, 0x03a6, 0x0398, 0x03a9, 0x03b4,
    0x221e, 0x03c6, 0x03b5, 0x2229, 0x2261, 0x00b1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00f7, 0x2248,
    0x00b0, 0x2219, 0x00b7, 0x221a, 0x207f, 0x00b2, 0x25a0, 0x00a0];
const CP437 = Array.from({ length: 256 }, (_, code) => String.fromCodePoint(
    code < 32 ? CP437_LOW[code] : code === 127 ? 0x2302 : code >= 128 ? CP437_HIGH[code - 128] : code));

// A golden screen: 25 rows of text, a blank line, 25 rows of attributes in hex.
function readGolden(name) {
    const lines = readFileSync(join(goldenDir, `${name}.screen`), "utf8").split("\n");
    const rows = lines.slice(0, 25).map(row => [...row]);
    const attributes = lines.slice(26, 51).map(row => row.match(/../g).map(h => parseInt(h, 16)));
    const cursor = lines[52];
    if (rows.some(r => r.length !== 80) || attributes.some(a => a.length !== 80) || !/^cursor \d+ \d+ (shown|hidden)$/.test(cursor))
        fail(`${name}.screen is not 25 rows of 80 cells and a cursor line`);
    return { name, text: rows.map(r => r.join("")), attributes, cursor };
}

// A golden screen as the 4,000 bytes of VGA memory that show it.
function encodeCells(screen) {
    const codes = new Map(CP437.map((glyph, code) => [glyph, code]));
    codes.set(" ", 32);
    const bytes = [];
    for (let row = 0; row < 25; row++) {
        [...screen.text[row]].forEach((glyph, col) => bytes.push(codes.get(glyph), screen.attributes[row][col]));
    }
    return bytes;
}

// The screen as the page's VGA memory holds it: characters as CP437 glyphs, attributes, and
// the cursor as the CRT controller has it (shown unless the start line's disable bit is set
// or the start line lies below the end line or the 16-line cell).
function decodeCells(cells) {
    const [address, start, end] = cells.slice(4000);
    const shown = !(start & 0x20) && (start & 0x1f) <= (end & 0x1f) && (start & 0x1f) < 16;
    const cursor = `cursor ${Math.floor(address / 80)} ${address % 80} ${shown ? "shown" : "hidden"}`;
    const text = [];
    const attributes = [];
    for (let row = 0; row < 25; row++) {
        let line = "";
        const attrs = [];
        for (let col = 0; col < 80; col++) {
            line += CP437[cells[(row * 80 + col) * 2]];
            attrs.push(cells[(row * 80 + col) * 2 + 1]);
        }
        text.push(line);
        attributes.push(attrs);
    }
    return { text, attributes, cursor };
}

function screenDifferences(golden, screen) {
    const found = [];
    for (let row = 0; row < 25; row++) {
        if (golden.text[row] !== screen.text[row])
            found.push(`row ${row + 1} text:\n  want |${golden.text[row]}|\n  got  |${screen.text[row]}|`);
        const col = golden.attributes[row].findIndex((a, c) => a !== screen.attributes[row][c]);
        if (col >= 0)
            found.push(`row ${row + 1} column ${col + 1} attribute: want ${golden.attributes[row][col].toString(16)}, ` +
                       `got ${screen.attributes[row][col].toString(16)}`);
    }
    if (golden.cursor !== screen.cursor) found.push(`want ${golden.cursor}, got ${screen.cursor}`);
    return found;
}

// ---- In the page -------------------------------------------------------------------------

// The 4,000 bytes of the colour text screen, straight from the emulated VGA's memory, and
// the cursor's address, start line and end line.
function pageCells() {
    const emulator = window.zu154Page.emulator;
    const vga = emulator && emulator.v86 && emulator.v86.cpu.devices.vga;
    if (!vga || vga.graphical_mode) return null;
    return [...vga.vga_memory.subarray(0, 4000), vga.cursor_address, vga.cursor_scanline_start, vga.cursor_scanline_end];
}

// Checks the canvas against VGA memory: every cell must show its character's glyph from
// the font in plane 2, in the attribute's foreground on its background (9 pixels wide, the
// ninth repeating the eighth for the line characters C0h to DFh), but for the lines of the
// blinking cursor, which may be drawn or not. Returns the first cells that differ.
function pageCanvasFaults() {
    const vga = window.zu154Page.emulator.v86.cpu.devices.vga;
    const canvas = document.querySelector("#screen canvas");
    const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    const palette = i => vga.vga256_palette[vga.dac_map[i] & vga.dac_mask];
    if (canvas.width !== 720 || canvas.height !== 400) return [`the canvas is ${canvas.width}x${canvas.height}`];
    const faults = [];
    for (let cell = 0; cell < 2000 && faults.length < 5; cell++) {
        const row = Math.floor(cell / 80);
        const col = cell % 80;
        const code = vga.vga_memory[cell * 2];
        const attribute = vga.vga_memory[cell * 2 + 1];
        const fg = palette(attribute & 0x0f);
        const bg = palette((attribute >> 4) & (vga.attribute_mode & 8 ? 0x07 : 0x0f));
        const cursorHere = cell === vga.cursor_address && !(vga.cursor_scanline_start & 0x20);
        let wrong = 0;
        for (let y = 0; y < 16; y++) {
            if (cursorHere && y >= vga.cursor_scanline_start && y <= vga.cursor_scanline_end) continue;
            const bits = vga.plane2[code * 32 + y];
            for (let x = 0; x < 9; x++) {
                const on = x < 8 ? (bits >> (7 - x)) & 1 : code >= 0xc0 && code <= 0xdf ? bits & 1 : 0;
                const want = on ? fg : bg;
                const at = ((row * 16 + y) * 720 + col * 9 + x) * 4;
                const got = (pixels[at] << 16) | (pixels[at + 1] << 8) | pixels[at + 2];
                if (got !== (want & 0xffffff)) wrong++;
            }
        }
        if (wrong) faults.push(`row ${row + 1} column ${col + 1} (code ${code}, attribute ${attribute.toString(16)}): ${wrong} pixels wrong`);
    }
    return faults;
}

// Watches every write to the text screen until VGA memory holds the given 4,000 bytes and
// notes the time: the installer's last screen lasts only until the shell below it runs
// the start command it left (its cursor is not compared: the shell's line feed moves it
// without a write to watch).
function pageWatchFor(bytes) {
    const emulator = window.zu154Page.emulator;
    const memory = emulator.v86.cpu.devices.vga.vga_memory;
    const watch = { seen: false, at: null };
    const look = () => {
        for (let i = 0; i < 4000; i++) if (memory[i] !== bytes[i]) return;
        watch.seen = true;
        watch.at = performance.now();
        emulator.remove_listener("screen-put-char", look);
    };
    emulator.add_listener("screen-put-char", look);
    window.zu154Watch = watch;
}

// ---- The run -----------------------------------------------------------------------------

async function startServer(root) {
    const server = spawn("python3", ["-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", root, "0"],
                         { stdio: ["ignore", "pipe", "pipe"] });
    const port = await new Promise((resolvePort, reject) => {
        let seen = "";
        const timer = setTimeout(() => reject(new Error(`the web server did not start: ${seen}`)), 10000);
        const look = chunk => {
            seen += chunk;
            const m = seen.match(/port (\d+)/);
            if (m) { clearTimeout(timer); resolvePort(Number(m[1])); }
        };
        server.stdout.on("data", look);
        server.stderr.on("data", look);
        server.on("exit", code => reject(new Error(`the web server ended (${code}): ${seen}`)));
    });
    return { server, url: `http://127.0.0.1:${port}/` };
}

async function readScreen(page) {
    const cells = await page.evaluate(pageCells);
    return cells ? decodeCells(cells) : null;
}

// Waits until the screen equals the golden one and has stayed so for a moment.
async function expectScreen(page, golden) {
    const deadline = Date.now() + SCREEN_TIMEOUT_MS;
    let since = null;
    let last = null;
    for (;;) {
        last = await readScreen(page);
        const same = last && screenDifferences(golden, last).length === 0;
        if (same) {
            since ??= Date.now();
            if (Date.now() - since >= STABLE_MS) break;
        } else {
            since = null;
        }
        if (Date.now() > deadline) {
            fail(`the ${golden.name} screen did not appear:\n` +
                 (last ? screenDifferences(golden, last).slice(0, 8).join("\n") : "no text screen"));
        }
        await new Promise(r => setTimeout(r, 10));
    }
    const faults = await page.evaluate(pageCanvasFaults);
    if (faults.length) fail(`the canvas does not show the ${golden.name} screen as VGA memory holds it:\n${faults.join("\n")}`);
    console.log(`ok: the ${golden.name} screen, text, attributes, cursor and canvas`);
}

// Waits until the page's performance clock has seen the screen text; returns that time.
async function timeOfText(page, text) {
    const handle = await page.waitForFunction(wanted => {
        const emulator = window.zu154Page && window.zu154Page.emulator;
        if (!emulator || !emulator.screen_adapter) return false;
        return emulator.screen_adapter.get_text_screen().join("\n").includes(wanted) && performance.now();
    }, { polling: 5, timeout: SCREEN_TIMEOUT_MS }, text);
    return handle.jsonValue();
}

// Types text as a user does on a US keyboard, holding Shift for capitals and ':'.
async function typeText(page, text) {
    const codes = { ":": ["Semicolon", true], "\\": ["Backslash", false], ".": ["Period", false] };
    for (const ch of text) {
        let [code, shift] = codes[ch] ?? [/[0-9]/.test(ch) ? `Digit${ch}` : `Key${ch.toUpperCase()}`, /[A-Z]/.test(ch)];
        if (shift) await page.keyboard.down("Shift");
        await page.keyboard.press(code);
        if (shift) await page.keyboard.up("Shift");
    }
}

async function waitForFile(folder, name) {
    const path = join(folder, name);
    const deadline = Date.now() + 10000;
    while (!existsSync(path) || readdirSync(folder).some(f => f.endsWith(".crdownload"))) {
        if (Date.now() > deadline) fail(`the page gave no ${name}`);
        await new Promise(r => setTimeout(r, 20));
    }
    return path;
}

// The ZIP must pass unzip -t and hold what C:\QV holds: exactly the sample's 20 files,
// byte for byte and stored with the installed files' date, and the installer's state file
// naming the release and installation directories.
function checkZip(zip, work) {
    execFileSync("unzip", ["-tq", zip], { stdio: "pipe" });
    const sample = join(work, "sample");
    execFileSync(releaseTool, ["sample", sample], { stdio: "pipe" });
    const unpacked = join(work, "unpacked");
    execFileSync("unzip", ["-q", zip, "-d", unpacked], { stdio: "pipe" });
    const want = readdirSync(sample).sort();
    const got = readdirSync(unpacked).filter(name => name !== STATE_FILE).sort();
    if (want.length !== 20 || want.join() !== got.join()) fail(`the ZIP holds ${got.join(" ")}, the sample ${want.join(" ")}`);
    for (const name of want) {
        if (!readFileSync(join(sample, name)).equals(readFileSync(join(unpacked, name))))
            fail(`${name} in the ZIP differs from the sample's`);
    }
    const state = readFileSync(join(unpacked, STATE_FILE), "latin1");
    if (state !== "C:\\INSTALL\r\nC:\\QV\r\n") fail(`${STATE_FILE} in the ZIP holds ${JSON.stringify(state)}`);
    const listing = execFileSync("unzip", ["-Z", "-T", zip], { encoding: "utf8" });
    const entries = listing.split("\n").filter(line => /^[-d]/.test(line));
    if (entries.length !== want.length + 1) fail(`the ZIP lists ${entries.length} entries, not ${want.length + 1}`);
    for (const line of entries) {
        if (!line.includes(" stor ")) fail(`not stored: ${line}`);
        if (!line.endsWith(STATE_FILE) && !line.includes(` stor ${SAMPLE_DATE} `)) fail(`not dated ${SAMPLE_DATE}: ${line}`);
    }
    console.log(`ok: the ZIP holds the ${want.length} sample files exactly, stored, dated ${SAMPLE_DATE}, and ${STATE_FILE}`);
}

// The downloaded disk is the served one, as large, with the installation on it: mtools
// finds C:\QV's files in its partition.
function checkDiskImage(image) {
    const pristine = gunzipSync(readFileSync(join(webDir, "hda.img.gz")));
    const size = statSync(image).size;
    if (size !== pristine.length) fail(`the disk image is ${size} bytes, the served one ${pristine.length}`);
    const partition = pristine.readUInt32LE(0x1be + 8) * 512;
    const listing = execFileSync("mdir", ["-b", "-i", `${image}@@${partition}`, "::QV"], { encoding: "utf8" });
    const files = listing.split("\n").filter(Boolean).length;
    if (files !== 21) fail(`mdir finds ${files} files in C:\\QV of the disk image, not the 20 and the state file:\n${listing}`);
    console.log(`ok: the disk image, ${size} bytes, with the 20 files and the state file in C:\\QV`);
}

// The page's FAT reader on a disk of the release tool's with a folder inside C:\QV: the
// folder and its file come out under their path; a cluster chain that runs in a circle
// and a folder that holds itself are refused instead of read for ever.
async function checkFatReader(page, work) {
    const tree = join(work, "tree");
    mkdirSync(join(tree, "QV", "SUB"), { recursive: true });
    writeFileSync(join(tree, "QV", "A.TXT"), "first");
    writeFileSync(join(tree, "QV", "SUB", "B.TXT"), "second");
    const image = join(work, "tree.img");
    execFileSync(releaseTool, ["image", "hd", image, tree, "--cylinders", "5"], { stdio: "pipe" });
    const result = await page.evaluate(async base64 => {
        const disk = await (await fetch(`data:application/octet-stream;base64,${base64}`)).arrayBuffer();
        const fs = openFat16(disk);
        const files = collectFiles(fs, ["QV"]).map(f => `${f.path}=${new TextDecoder().decode(f.content)}`).sort();
        const sub = listDirectory(fs, listDirectory(fs, 0).find(e => e.name === "QV").cluster).find(e => e.name === "SUB");
        const file = listDirectory(fs, sub.cluster).find(e => e.name === "B.TXT");
        const refusal = () => {
            try { collectFiles(fs, ["QV"]); } catch (error) { return error.message; }
            return "no error";
        };
        fs.view.setUint16(fs.fat + file.cluster * 2, file.cluster, true);
        const circularChain = refusal();
        // SUB's entry made to point at QV's own cluster: a folder inside itself.
        const subEntry = new Uint8Array(disk).findIndex((b, i, d) =>
            i % 32 === 0 && String.fromCharCode(...d.subarray(i, i + 11)) === "SUB        ");
        fs.view.setUint16(subEntry + 26, listDirectory(fs, 0).find(e => e.name === "QV").cluster, true);
        const circularFolder = refusal();
        return { files, refused: [circularChain, circularFolder] };
    }, readFileSync(image).toString("base64"));
    if (result.files.join() !== "A.TXT=first,SUB/=,SUB/B.TXT=second") fail(`the FAT reader found ${result.files.join(" ")}`);
    if (result.refused.join() !== "a broken cluster chain,a broken folder")
        fail(`a circular cluster chain and a folder inside itself gave: ${result.refused.join(", ")}`);
    console.log("ok: the FAT reader takes folders along and refuses a circular chain and a folder inside itself");
}

async function main() {
    const puppeteer = findPuppeteer();
    const chromium = findChromium();
    for (const file of ["index.html", "page.js", "libv86.js", "v86.wasm", "fda.img.gz", "hda.img.gz"]) {
        if (!existsSync(join(webDir, file))) fail(`${join(webDir, file)} is missing: tools/web.sh builds it`);
    }
    const golden = Object.fromEntries(["attract_colour", "terms_agreement", "release_directory",
                                       "install_dir_prompt", "final_new_installation"].map(n => [n, readGolden(n)]));
    const work = mkdtempSync(join(tmpdir(), "zu154-web-"));
    const downloads = join(work, "downloads");
    let server = null;
    let browser = null;
    try {
        const served = await startServer(webDir);
        server = served.server;
        // Stopped from outside (a test timeout), the server goes too; Puppeteer ends the browser.
        for (const signal of ["SIGTERM", "SIGINT", "SIGHUP"]) {
            process.on(signal, () => {
                server.kill();
                rmSync(work, { recursive: true, force: true });
                process.exit(1);
            });
        }
        try {
            browser = await puppeteer.launch({
                executablePath: chromium,
                headless: true,
                userDataDir: join(work, "profile"),
                args: ["--no-sandbox", "--no-first-run", "--disable-gpu"],
                downloadBehavior: { policy: "allow", downloadPath: downloads },
            });
        } catch (error) {
            fail(`Chromium (${chromium}) did not start: ${error.message.split("\n")[0]}`);
        }
        const page = await browser.newPage();
        await page.setViewport({ width: 800, height: 900 });
        const problems = [];
        page.on("pageerror", error => problems.push(`page error: ${error.message}`));
        page.on("console", message => { if (message.type() === "error") problems.push(`console: ${message.text()}`); });

        // What the page transfers, as Chromium counts it on the wire.
        const network = await page.createCDPSession();
        let transferred = 0;
        let requests = 0;
        network.on("Network.loadingFinished", event => { transferred += event.encodedDataLength; requests++; });
        await network.send("Network.enable");
        await page.goto(served.url, { waitUntil: "load" });
        const attractAt = await timeOfText(page, "Press any key to begin installation procedure");
        console.log(`measured: page load to the attract screen ${(attractAt / 1000).toFixed(2)} s, ` +
                    `${transferred} bytes transferred in ${requests} requests`);
        await expectScreen(page, golden.attract_colour);
        if (screenshotPath) {
            await page.screenshot({ path: screenshotPath, fullPage: true });
            console.log(`screenshot: ${screenshotPath}`);
        }
        await page.keyboard.press("Enter");
        await expectScreen(page, golden.terms_agreement);
        await typeText(page, "AGREE");
        await page.keyboard.press("Enter");
        await expectScreen(page, golden.release_directory);
        await page.keyboard.press("F10");  // tests ZU-154.ZIP; a pass goes straight on
        await expectScreen(page, golden.install_dir_prompt);
        await typeText(page, "C:\\QV");
        await page.evaluate(pageWatchFor, encodeCells(golden.final_new_installation));
        const f10At = await page.evaluate(() => performance.now());
        await page.keyboard.press("F10");
        const final = await page.waitForFunction(() => window.zu154Watch.seen && window.zu154Watch,
                                                 { polling: 10, timeout: SCREEN_TIMEOUT_MS }).catch(() => null);
        if (!final) {
            const last = await readScreen(page);
            fail("the final_new_installation screen did not appear:\n" +
                 (last ? screenDifferences(golden.final_new_installation, last).slice(0, 8).join("\n") : "no text screen"));
        }
        const doneAt = (await final.jsonValue()).at;
        console.log("ok: the final_new_installation screen, text and attributes");
        console.log(`measured: F10 to the final screen ${((doneAt - f10At) / 1000).toFixed(2)} s`);
        // FreeDOS's shell then runs the start command the installer left: QV.EXE.
        await timeOfText(page, "QV.EXE: the sample release's stand-in");
        console.log("ok: the shell ran QV from the keyboard buffer");

        await page.click("#download-zip");
        checkZip(await waitForFile(downloads, "QV.ZIP"), work);
        await page.click("#download-disk");
        const image = await waitForFile(downloads, "ZU154-C.IMG");
        checkDiskImage(image);
        await checkFatReader(page, work);

        // Start again: the pristine disks, so the installation is gone; Esc cancels.
        await page.click("#restart");
        await expectScreen(page, golden.attract_colour);
        await page.click("#download-zip");
        const note = await page.$eval("#action-note", n => n.textContent);
        if (!note.includes("no C:\\QV")) fail(`after Start again the ZIP button says: ${note}`);
        if (await page.evaluate(() => document.activeElement.id) !== "screen") fail("a button kept the focus from the screen");
        await page.keyboard.press("Enter");
        await expectScreen(page, golden.terms_agreement);
        await page.keyboard.press("Escape");
        await timeOfText(page, "Q'Varlin installation cancelled.");
        console.log("ok: Start again gives pristine disks, Esc on the terms cancels");
        if (problems.length) fail(problems.join("\n"));
    } finally {
        if (browser) await browser.close();
        if (server) server.kill();
        rmSync(work, { recursive: true, force: true });
    }
}

main().then(() => console.log("web page test passed"), error => {
    console.error(`web page test FAILED: ${error.message}`);
    process.exit(1);
});
