"use strict";
// The web remote's page: the panel's keys over its picture, the unit's screen
// on a canvas, the link's state and Program Change by number. What the page
// and the program say to each other is in docs/web-remote.md; the program
// describes the panel in its hello, so nothing about the unit is written here.

const keyLayer = document.getElementById("keys");
const lcd = document.getElementById("lcd");
const note = document.getElementById("note");
const linkLine = document.getElementById("link");
const linkText = document.getElementById("link-text");
const programForm = document.getElementById("program");
const programNumber = document.getElementById("program-number");
const about = document.getElementById("about");

// A tap shorter than this still shows, as the window flashes a key for six
// of its frames.
const kFlashMs = 50;
// Reconnecting starts quick, for a program restarted, and backs off so that
// a program gone for good costs the studio network nothing to speak of.
const kFirstRetryMs = 500;
const kLongestRetryMs = 8000;

let socket = null;
let hello = null;      // the program's last hello; keys are laid out from it
let linkState = null;  // the program's last state message
let hasScreen = false;
let retryMs = kFirstRetryMs;
let retryTimer = 0;
let lost = false;      // a connection closed, and no hello has come since
let screenPixels = null;

function send(text) {
    // A press while the program is away is dropped, not kept: played later
    // it would land on whatever the unit shows by then.
    if (socket !== null && socket.readyState === WebSocket.OPEN) {
        socket.send(text);
    }
}

function press(key) {
    send("press " + key);
}

// --- The keys --------------------------------------------------------------

function percent(part, whole) {
    return (100 * part / whole) + "%";
}

function layOutKeys() {
    const panel = hello.panel;
    const areas = hello.keys.map((key) => {
        const area = document.createElement("button");
        area.type = "button";
        area.className = "key";
        area.setAttribute("aria-label", key.name);
        area.style.left = percent(key.x, panel.width);
        area.style.top = percent(key.y, panel.height);
        area.style.width = percent(key.w, panel.width);
        area.style.height = percent(key.h, panel.height);
        watchPresses(area, key);
        return area;
    });
    keyLayer.replaceChildren(...areas);
}

// One finger or button on a key at a time. A plain key presses as it goes
// down; a key with a hold waits: released early it is the key, still down
// after holdMs it is the hold, sent at once, and the release sends nothing.
// Pointer capture keeps the release with the key that saw the press, as the
// window's panel does when the mouse leaves the key before coming up.
function watchPresses(area, key) {
    let pointer = null;
    let downAt = 0;
    let holdTimer = 0;
    let holdSent = false;

    area.addEventListener("pointerdown", (event) => {
        if (pointer !== null || event.button !== 0) {
            return;
        }
        // No focus, no text selection, no emulated mouse events after a touch.
        event.preventDefault();
        pointer = event.pointerId;
        area.setPointerCapture(pointer);
        area.classList.add("pressed");
        downAt = performance.now();
        if (key.hold < 0) {
            press(key.key);
            return;
        }
        holdSent = false;
        holdTimer = setTimeout(() => {
            holdSent = true;
            press(key.hold);
        }, hello.holdMs);
    });

    const release = (event, pressesKey) => {
        if (event.pointerId !== pointer) {
            return;
        }
        pointer = null;
        clearTimeout(holdTimer);
        if (pressesKey && key.hold >= 0 && !holdSent) {
            press(key.key);
        }
        const shownMs = performance.now() - downAt;
        setTimeout(() => {
            if (pointer === null) {
                area.classList.remove("pressed");
            }
        }, Math.max(0, kFlashMs - shownMs));
    };
    area.addEventListener("pointerup", (event) => release(event, true));
    // The browser took the pointer away (a system gesture, a lost touch, a
    // window gone from under the mouse): nothing was decided, so nothing is
    // sent. After a pointerup the key is already released and this is ignored.
    area.addEventListener("pointercancel", (event) => release(event, false));
    area.addEventListener("lostpointercapture", (event) => release(event, false));

    // The keyboard's Enter or Space on a focused key is a plain press; a
    // click from a pointer has a detail of 1 or more and was handled above.
    area.addEventListener("click", (event) => {
        if (event.detail === 0) {
            press(key.key);
        }
    });
}

// A long press on a touch screen would open the browser's menu over the panel.
document.getElementById("panel").addEventListener("contextmenu", (event) => {
    event.preventDefault();
});

// --- The screen ------------------------------------------------------------

// Rows from the top, the leftmost pixel in each byte's highest bit, a 1 lit.
// Lit pixels are pure white and unlit pure black, as the window draws them.
// Drawn as the message comes: the screen shows at the next frame.
function drawScreen(bytes) {
    const { width, height } = hello.lcd;
    const rowBytes = Math.ceil(width / 8);
    if (bytes.length !== rowBytes * height) {
        return;
    }
    if (screenPixels === null || screenPixels.width !== width || screenPixels.height !== height) {
        screenPixels = new ImageData(width, height);
    }
    const rgba = screenPixels.data;
    for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) {
            const lit = (bytes[y * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1;
            const at = 4 * (y * width + x);
            rgba[at] = rgba[at + 1] = rgba[at + 2] = lit ? 255 : 0;
            rgba[at + 3] = 255;
        }
    }
    lcd.getContext("2d").putImageData(screenPixels, 0, 0);
    hasScreen = true;
    showState();
}

// --- The link's state ------------------------------------------------------

function showState() {
    const connected = socket !== null && socket.readyState === WebSocket.OPEN && hello !== null;
    let text;
    let look;
    let screenNote = "";
    if (!connected) {
        text = lost ? "Reconnecting…" : "Connecting…";
        look = "down";
        screenNote = hasScreen ? "The last screen seen; not live" : "Connecting…";
    } else {
        const link = linkState !== null ? linkState.link : "";
        text = link !== "" ? "Connected to " + link : "Connected; no link to the unit";
        screenNote = linkState !== null ? linkState.note : "";
        if (screenNote === "" && !hasScreen) {
            screenNote = "Waiting for the unit's screen";
        }
        look = screenNote === "" ? "live" : "stale";
    }
    linkText.textContent = text;
    linkLine.classList.remove("live", "stale", "down");
    linkLine.classList.add(look);
    note.textContent = screenNote;
    note.hidden = screenNote === "";
    lcd.classList.toggle("stale", screenNote !== "" && hasScreen);
}

// --- The connection --------------------------------------------------------

function onHello(message) {
    hello = message;
    if (lcd.width !== message.lcd.width || lcd.height !== message.lcd.height) {
        lcd.width = message.lcd.width;
        lcd.height = message.lcd.height;
        hasScreen = false;
    }
    about.textContent = "Brindlewick's Tessivane Remote " + message.version;
    programNumber.maxLength = message.programDigits;
    programNumber.pattern = "[0-9]{1," + message.programDigits + "}";
    layOutKeys();
    retryMs = kFirstRetryMs;
    lost = false;
}

function onMessage(event) {
    if (event.data instanceof ArrayBuffer) {
        if (hello !== null) {
            drawScreen(new Uint8Array(event.data));
        }
        return;
    }
    let message;
    try {
        message = JSON.parse(event.data);
    } catch (error) {
        return;
    }
    if (message.type === "hello") {
        onHello(message);
    } else if (message.type === "state") {
        linkState = message;
    }
    showState();
}

function connect() {
    retryTimer = 0;
    // The socket sits beside the page, under the same secret path.
    const url = new URL("ws", location.href);
    url.protocol = location.protocol === "https:" ? "wss:" : "ws:";
    const opened = new WebSocket(url);
    opened.binaryType = "arraybuffer";
    opened.addEventListener("message", onMessage);
    opened.addEventListener("close", () => {
        if (socket !== opened) {
            return;
        }
        socket = null;
        hello = null;
        lost = true;
        keyLayer.replaceChildren();
        retryTimer = setTimeout(connect, retryMs);
        retryMs = Math.min(retryMs * 2, kLongestRetryMs);
        showState();
    });
    socket = opened;
    showState();
}

// A phone's browser slows the timers of a page in the background; coming
// back, the page tries again at once rather than after the backoff.
document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible" && retryTimer !== 0) {
        clearTimeout(retryTimer);
        connect();
    }
});

// --- Program Change --------------------------------------------------------

// The browser checks the field against its pattern before this runs; this
// check also holds before the hello has come, when nothing is sent.
programForm.addEventListener("submit", (event) => {
    event.preventDefault();
    const digits = programNumber.value.trim();
    const most = hello !== null ? hello.programDigits : 0;
    if (/^[0-9]+$/.test(digits) && digits.length <= most) {
        send("program " + digits);
    }
});

connect();
