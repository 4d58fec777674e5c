// The web site's picture for the tour: the generator makes a small
// catalogue's site from the shipped templates (kv-site-maker, which also
// serves it), headless chromium opens it, shows a category's page in the
// main frame and the page is written as a PNG.
//
// node site-tour.mjs --maker PROGRAM --data DIR --bin DIR --out FILE.png [--chromium PATH]

import { existsSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { Browser, startSiteMaker } from '../../web/browsertest/cdp.mjs';

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const chromium = args.chromium || process.env.KV_CHROMIUM || '/usr/bin/chromium';
if (!existsSync(chromium)) {
    console.log(`SKIP: no browser at ${chromium} (Debian package chromium)`);
    process.exit(77);
}

const item = (code, name, partNo, price, details) => ({ code, name, partNo, price, details, text: details });
const site = {
    catalogName: 'Green Thumb Garden Supplies',
    companyName: 'Green Thumb Ltd',
    welcome: 'Everything for the garden, delivered to your door.',
    keywords: 'garden, tools', message: 'Order from the web site', subject: 'Web order',
    recipient: 'orders@greenthumb.example',
    rates: { tax: 0, shipping: 5, other: 0 }, labels: {},
    shipChoices: ['Post', 'Courier'], paymentChoices: ['Card', 'Invoice'],
    contact: { companyName: 'Green Thumb Ltd', address: '12 Orchard Lane, Applefield', telephone: '555 0100', fax: '',
               email: 'orders@greenthumb.example', internetAddress: 'www.greenthumb.example' },
    companyLogo: path.join(args.bin, 'splash.jpg'),
    catalogueLogo: path.join(args.bin, 'splash.jpg'),
    perPage: 4,
    categories: [
        { code: 1, name: 'Hand Tools', details: 'Tools for every bed and border',
          items: [item(1, 'Border Spade', 'GT-101', 24.5, 'Forged steel blade, ash handle.'),
                  item(2, 'Garden Rake', 'GT-102', 16, 'Fourteen tines for levelling soil.'),
                  item(3, 'Trowel', 'GT-103', 7.25, 'A stainless trowel with a soft grip.'),
                  item(4, 'Watering Can', 'GT-104', 19.9, 'Ten litres, with a brass rose.')] },
        { code: 2, name: 'Seeds', details: '', items: [item(5, 'Sweet Peas', 'SD-201', 2.5, 'A scented mix.')] },
    ],
};

const work = mkdtempSync(path.join(tmpdir(), 'kv-site-tour-'));
writeFileSync(path.join(work, 'site.json'), JSON.stringify(site));
const { maker, made } = await startSiteMaker(args.maker, [path.join(work, 'site.json'), args.data, path.join(work, 'made')]);
let failed = made.failed !== undefined ? `kv-site-maker ended with ${made.failed}` : '';
const browser = failed ? null : new Browser(chromium, path.join(work, 'profile'));
try {
    if (browser) {
        const page = await browser.newPage();
        await page.send('Emulation.setDeviceMetricsOverride', { width: 1100, height: 720, deviceScaleFactor: 1, mobile: false });
        await page.send('Page.navigate', { url: made.url });
        const frame = (n) => `document.querySelector("frame[name=${n}]").contentWindow`;
        await page.waitFor(`document.readyState == "complete" && ["top","menu","main"].every(function (n) { var w = document.querySelector("frame[name=" + n + "]").contentWindow;
                return w.document.readyState == "complete" && w.location.pathname.endsWith(n + ".html"); })`, 'the frameset to load');
        // The first category's page, as its menu link shows it.
        await page.evaluate(`${frame('main')}.location.href = "0000001_1.html"`);
        await page.waitFor(`${frame('main')}.location.pathname.endsWith("/0000001_1.html") && ${frame('main')}.document.readyState == "complete"
                            && Array.from(${frame('main')}.document.images).every(function (i) { return i.complete && i.naturalWidth > 0; })`,
                           'the category page with its pictures');
        const shown = await page.evaluate(`${frame('main')}.document.body.innerText`);
        if (!shown.includes('Border Spade') || !shown.includes('Watering Can'))
            failed = `the category page shows no items: ${shown.slice(0, 200)}`;
        const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
        writeFileSync(args.out, Buffer.from(data, 'base64'));
        if (statSync(args.out).size < 10000)
            failed = failed || 'the page\'s picture is nearly empty';
    }
} catch (error) {
    failed = failed || String(error.message || error);
} finally {
    if (browser) await browser.close();
    maker.stdin.end();
    rmSync(work, { recursive: true, force: true });
}
if (failed) {
    console.error(`FAIL: ${failed}`);
    process.exit(1);
}
console.log(`wrote ${args.out}`);
