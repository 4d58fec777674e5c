// A small client of the browser's DevTools protocol over
// --remote-debugging-pipe: the browser reads commands from its fd 3 and
// writes replies and events to its fd 4, each message JSON ended by a NUL.

import { spawn } from 'node:child_process';
import { rmSync } from 'node:fs';
import { createInterface } from 'node:readline';

export class Browser {
    constructor(executable, userDataDir) {
        const args = ['--headless', '--remote-debugging-pipe', `--user-data-dir=${userDataDir}`,
                      '--no-first-run', '--no-default-browser-check', '--disable-gpu',
                      '--disable-extensions', '--disable-background-networking', '--disable-sync',
                      '--mute-audio', '--password-store=basic', 'about:blank'];
        // Root may not use the browser's own sandbox.
        if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
        this.child = spawn(executable, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
        this.stderr = '';
        this.child.stderr.on('data', (d) => { this.stderr = (this.stderr + d).slice(-4000); });
        this.out = this.child.stdio[3];
        this.in = this.child.stdio[4];
        this.nextId = 0;
        this.pending = new Map();
        this.listeners = [];
        this.buffer = Buffer.alloc(0);
        this.closed = new Promise((resolve) => this.child.on('exit', resolve));
        this.child.on('exit', () => {
            for (const { reject } of this.pending.values())
                reject(new Error(`the browser ended: ${this.stderr}`));
            this.pending.clear();
        });
        this.in.on('data', (data) => this.receive(data));
    }

    receive(data) {
        this.buffer = Buffer.concat([this.buffer, data]);
        let end;
        while ((end = this.buffer.indexOf(0)) >= 0) {
            const message = JSON.parse(this.buffer.subarray(0, end).toString('utf8'));
            this.buffer = this.buffer.subarray(end + 1);
            if (message.id !== undefined && this.pending.has(message.id)) {
                const { resolve, reject, method } = this.pending.get(message.id);
                this.pending.delete(message.id);
                if (message.error) reject(new Error(`${method}: ${message.error.message}`));
                else resolve(message.result);
            } else if (message.method) {
                for (const listener of this.listeners) listener(message);
            }
        }
    }

    send(method, params = {}, sessionId = undefined) {
        const id = ++this.nextId;
        const message = { id, method, params };
        if (sessionId) message.sessionId = sessionId;
        return new Promise((resolve, reject) => {
            this.pending.set(id, { resolve, reject, method });
            this.out.write(JSON.stringify(message) + '\0');
        });
    }

    on(listener) { this.listeners.push(listener); }

    // A new page, attached in flat mode: commands for it carry its session.
    async newPage() {
        const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
        const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
        return new Page(this, sessionId);
    }

    async close() {
        try {
            await Promise.race([this.send('Browser.close'), this.closed]);
        } catch {
            // already gone
        }
        const ended = await Promise.race([this.closed.then(() => true),
                                          new Promise((r) => setTimeout(() => r(false), 5000))]);
        if (!ended) this.child.kill('SIGKILL');
    }
}

export class Page {
    constructor(browser, sessionId) {
        this.browser = browser;
        this.sessionId = sessionId;
    }

    send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

    on(listener) {
        this.browser.on((m) => { if (m.sessionId === this.sessionId) listener(m); });
    }

    // The value of an expression in the page's top document; a thrown
    // exception becomes an Error naming the expression.
    async evaluate(expression) {
        const reply = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
        if (reply.exceptionDetails) {
            const d = reply.exceptionDetails;
            throw new Error(`${d.exception?.description || d.text} in: ${expression.slice(0, 200)}`);
        }
        return reply.result.value;
    }

    // Polls `expression` until it is true; a guard against a hang, not a
    // measure of speed.
    async waitFor(expression, what, limitMs = 20000) {
        const start = Date.now();
        for (;;) {
            if (await this.evaluate(`(function(){ try { return !!(${expression}); } catch (e) { return false; } })()`))
                return;
            if (Date.now() - start > limitMs) throw new Error(`gave up waiting for ${what}`);
            await new Promise((r) => setTimeout(r, 50));
        }
    }
}

// Starts kv-site-maker with `args` and waits for the one line of JSON it
// writes once it serves a site (its url and what it made). It serves until
// its input closes. Returns the maker and that line, or `{ failed: code }`
// when the maker ended first.
export async function startSiteMaker(program, args) {
    const maker = spawn(program, args, { stdio: ['pipe', 'pipe', 'inherit'] });
    const made = await new Promise((resolve) => {
        createInterface({ input: maker.stdout }).once('line', (line) => resolve(JSON.parse(line)));
        maker.on('exit', (code) => resolve({ failed: code }));
    });
    return { maker, made };
}

// Whether a message of the browser is one of the site's errors: a script's
// exception, a console error or assertion, an error in the browser's log. A
// style sheet without a wallpaper names the bare folder "images/" as its
// background, byte for byte as the sheets are written; the preview lists no
// folder, so that one load fails and is not the site's fault. Returns the
// text to report, or nothing.
export function siteError(m, origin) {
    if (m.method === 'Runtime.exceptionThrown') {
        const d = m.params.exceptionDetails;
        return `script error: ${d.exception?.description || d.text} at ${d.url}:${d.lineNumber}`;
    }
    if (m.method === 'Runtime.consoleAPICalled' && (m.params.type === 'error' || m.params.type === 'assert'))
        return `console ${m.params.type}: ${m.params.args.map((a) => a.value ?? a.description).join(' ')}`;
    if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error' && m.params.entry.url !== `${origin}/images/`)
        return `log: ${m.params.entry.text} ${m.params.entry.url || ''}`;
    return undefined;
}

// Ends a run over a site that kv-site-maker serves: closes the browser, lets
// the maker end (it stops serving when its input closes) and removes the work
// folder; then lists the failures, with what the pages logged, and exits 1,
// or prints `passed`.
export async function finishRun({ browser, maker, work, failures, logged, passed }) {
    await browser.close();
    maker.stdin.end();
    await new Promise((r) => (maker.exitCode !== null ? r() : maker.on('exit', r)));
    rmSync(work, { recursive: true, force: true });
    const all = [...failures, ...logged];
    if (all.length) {
        for (const f of all) console.error(`FAIL: ${f}`);
        process.exit(1);
    }
    console.log(passed);
}
