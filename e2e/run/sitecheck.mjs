// The end-to-end test's web site in a real browser: the site tst_endtoend
// generated from the builder's database, served by the site preview
// (kv-site-maker --serve) and opened in headless chromium over the DevTools
// protocol (the browser test's own client, web/browsertest/cdp.mjs). Each
// category page must draw every item the test made, with its name and price
// as the customer sees them, its option set's choices and its picture loaded; no script error,
// console error or failed load may be logged on the way.
//
// node sitecheck.mjs --maker PROGRAM --expected FILE [--chromium PATH]

import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const { Browser, finishRun, siteError, startSiteMaker } = await import(path.join(here, '../../web/browsertest/cdp.mjs'));

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const chromium = args.chromium || process.env.KV_CHROMIUM || '/usr/bin/chromium';
if (!existsSync(chromium)) {
    console.log(`SKIP: no browser at ${chromium} (Debian package chromium)`);
    process.exit(77);
}
if (!existsSync(args.expected)) {
    console.error(`FAIL: no site described at ${args.expected}: tst_endtoend makes it`);
    process.exit(1);
}
const expected = JSON.parse(readFileSync(args.expected, 'utf8'));

const failures = [];
const check = (condition, what) => { if (!condition) failures.push(what); return condition; };
const same = (actual, wanted, what) => {
    const a = JSON.stringify(actual), e = JSON.stringify(wanted);
    return check(a === e, `${what}: got ${a}, expected ${e}`);
};

const { maker, made: served } = await startSiteMaker(args.maker, ['--serve', expected.site]);
if (served.failed !== undefined) {
    console.error(`FAIL: kv-site-maker --serve ended with ${served.failed}`);
    process.exit(1);
}
const index = new URL(served.url);

const work = mkdtempSync(path.join(tmpdir(), 'kv-e2e-browser-'));
const browser = new Browser(chromium, path.join(work, 'profile'));
const logged = [];
try {
    const page = await browser.newPage();
    page.on((m) => {
        const error = siteError(m, index.origin);
        if (error) logged.push(error);
    });
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Log.enable');

    const main = 'document.querySelector("frame[name=main]").contentWindow';
    const mainDoc = `${main}.document`;
    await page.send('Page.navigate', { url: index.href });
    await page.waitFor(`document.readyState == "complete" && ${mainDoc}.readyState == "complete"`, 'the frameset to load');

    const pages = [...new Set(expected.items.map((item) => item.page))];
    for (const file of pages) {
        await page.evaluate(`${main}.kvStale = true`);
        await page.evaluate(`${main}.location.href = ${JSON.stringify(file)}`);
        await page.waitFor(`!${main}.kvStale && ${main}.location.pathname.endsWith(${JSON.stringify('/' + file)})
                            && ${mainDoc}.readyState == "complete"`, `the main frame to show ${file}`);
        const wanted = expected.items.filter((item) => item.page === file);
        // Every picture of the page has arrived before it is looked at.
        await page.waitFor(`Array.from(${mainDoc}.images).every(function (i) { return i.complete; })`, `the pictures of ${file}`);
        const shown = await page.evaluate(`Array.from(${mainDoc}.querySelectorAll(".kvproduct")).map(function (e) {
                var picture = e.querySelector("img"), set = e.querySelector(".kvoptions select");
                return { id: e.id, name: e.querySelector(".kvname").textContent,
                         price: e.querySelector(".kvprice").textContent,
                         options: set ? Array.from(set.options).map(function (o) { return o.text; }) : [],
                         picture: picture ? picture.naturalWidth > 0 : false };
            })`);
        // The page writes a blank before the name and an apostrophe as a blank.
        same(shown, wanted.map((item) => ({ id: item.id, name: ` ${item.name.replace(/'/g, ' ')}`, price: item.price,
                                            options: item.options, picture: true })),
             `the products of ${file}`);
        const text = await page.evaluate(`${mainDoc}.body.innerText`);
        check(!text.includes('$$'), `a token is visible on ${file}`);
    }
} catch (e) {
    failures.push(`stopped: ${e.stack || e}`);
}
await finishRun({ browser, maker, work, failures, logged, passed: `PASS: ${expected.items.length} items on the site in ${chromium}` });
