// The web site in a real browser: the generator makes a small catalogue's
// site from the template set the build ships (kv-site-maker: a database
// from the description below, generateSite, then the site preview serving
// it), and headless chromium, driven over the DevTools protocol, goes
// through it as a customer would: the index, a category, an item, a search,
// the cart (the first shared pricing case, through the pages), the order
// form and its sending. Every shared pricing case is also run through the
// cart of the site's script. No script error, console error or failed load
// may be logged, and no "$$" token may be left on a page.
//
// What the run cannot make is the only part made here: the shop's server
// that runs the order mailer. The browser's request to it is held and
// answered by this script, which keeps what the order form sent.
//
// node sitetest.mjs --maker PROGRAM --data DIR --bin DIR --cases FILE [--chromium PATH]

import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { Browser, finishRun, siteError, startSiteMaker } from './cdp.mjs';

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const chromium = args.chromium || process.env.KV_CHROMIUM || '/usr/bin/chromium';
if (!existsSync(chromium)) {
    console.log(`SKIP: no browser at ${chromium} (Debian package chromium)`);
    process.exit(77);
}

const failures = [];
function check(condition, what) {
    if (!condition) failures.push(what);
    return condition;
}
function same(actual, expected, what) {
    const a = JSON.stringify(actual), e = JSON.stringify(expected);
    return check(a === e, `${what}: got ${a}, expected ${e}`);
}

// The discount drop-down's entries as the category pages write them: the
// first step from 1, each later one from the previous bound plus 1, up to
// the open top. The shared cases build their products in the page with them.
function discountEntries(scheme) {
    const entries = [];
    for (let i = 0; i < scheme.to.length; i++) {
        const to = scheme.to[i];
        const label = i === 0 ? ` 1  To ${to}` : `${Number(scheme.to[i - 1]) + 1} To ${to}`;
        entries.push([label, String(scheme.value[i])]);
        if (to === '+') break;
    }
    return entries;
}

const casesFile = JSON.parse(readFileSync(args.cases, 'utf8'));
const items = casesFile.items;
const uiCase = casesFile.cases.find((c) => c.ui);
const code7 = (n) => String(n).padStart(7, '0');

const hostile = { code: 9, partNo: 'H-9', name: 'Tom\'s "best" <b>mug</b> \\ </script> caf\u00e9', price: 1,
                  details: 'line one\r\n<i>two</i> & "three"', text: 'hostile' };
const asItem = (key) => ({ ...items[key], optionSets: items[key].sets, details: `${items[key].name} details`,
                           text: key === 'mug' ? 'Sturdy stoneware, dishwasher safe' : '' });
const site = {
    catalogName: 'Spring & Summer',
    companyName: 'Kestovar Test Shop',
    welcome: 'Welcome to our shop.\r\nEverything <b>ships</b> fast.',
    keywords: 'mugs, tees',
    message: 'Order from the web site\r\nPlease confirm',
    rates: uiCase.rates,
    subject: 'Web order',
    recipient: 'orders@example.com',
    labels: { 'Card Number': 'Credit Card No.', 'Total': 'Grand Total' },
    shipChoices: ['Post', 'Courier'],
    paymentChoices: ['Card', 'Invoice'],
    contact: { companyName: 'Kestovar Test Shop', address: '1 Main Street', telephone: '555 0100', fax: '555 0101',
               email: 'shop@example.com', internetAddress: 'www.example.com' },
    companyLogo: path.join(args.bin, 'splash.jpg'),
    catalogueLogo: path.join(args.bin, 'splash.jpg'),
    perPage: 2,
    categories: [
        { code: 1, name: 'Kitchen & Home', details: 'For the kitchen\r\nand the table',
          items: [asItem('mug'), asItem('pen'), asItem('cap'), hostile] },
        { code: 2, name: 'Workshop', details: '', items: [asItem('tee'), asItem('bolt')] },
        { code: 3, name: 'Empty shelf', details: '', items: [] },
    ],
};
// Where each item landed: its category page.
const pageOf = {};
for (const c of site.categories)
    c.items.forEach((item, i) => { pageOf[item.code] = `${code7(c.code)}_${Math.floor(i / site.perPage) + 1}.html`; });

const work = mkdtempSync(path.join(tmpdir(), 'kv-browsertest-'));
writeFileSync(path.join(work, 'site.json'), JSON.stringify(site));
const { maker, made } = await startSiteMaker(args.maker, [path.join(work, 'site.json'), args.data, path.join(work, 'made')]);
if (made.failed !== undefined) {
    console.error(`FAIL: kv-site-maker ended with ${made.failed}`);
    rmSync(work, { recursive: true, force: true });
    process.exit(1);
}
const siteDir = made.site;
const index = new URL(made.url);
const origin = index.origin;
same(made.failures, [], 'pictures the run could not make');

// Every page and script of the site is free of tokens before it is shown.
for (const name of readdirSync(siteDir))
    // showfull.html is the template the item pages were made from, copied
    // as it is; no page links it.
    if (/\.(html|js|asp)$/i.test(name) && name !== 'showfull.html')
        check(!readFileSync(path.join(siteDir, name), 'utf8').includes('$$'), `a "$$" token is left in ${name}`);
check(readFileSync(path.join(siteDir, 'emailscript.asp'), 'utf8').includes(`Const RECIPIENT = "${site.recipient}"`),
      'the mailer names the catalogue\'s order address');

// What the order form sends to the mailer.
const posts = [];
const browser = new Browser(chromium, path.join(work, 'profile'));
const logged = [];
try {
    const page = await browser.newPage();
    page.on((m) => {
        const error = siteError(m, origin);
        if (error) {
            logged.push(error);
        } else if (m.method === 'Fetch.requestPaused') {
            const r = m.params.request;
            posts.push({ method: r.method, url: r.url, type: r.headers['Content-Type'] || '', body: r.postData || '' });
            const html = '<html><head><title>Thank you</title></head><body><h1>Thank you</h1></body></html>';
            page.send('Fetch.fulfillRequest', { requestId: m.params.requestId, responseCode: 200,
                                                responseHeaders: [{ name: 'Content-Type', value: 'text/html' }],
                                                body: Buffer.from(html).toString('base64') }).catch(() => {});
        } else if (m.method === 'Page.javascriptDialogOpening') {
            logged.push(`dialog: ${m.params.message}`);
            page.send('Page.handleJavaScriptDialog', { accept: true }).catch(() => {});
        }
    });
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Log.enable');
    await page.send('Fetch.enable', { patterns: [{ urlPattern: '*/emailscript.asp*', requestStage: 'Request' }] });

    // A frame's window by its name ("top" cannot be reached as frames.top).
    const frame = (name) => `document.querySelector("frame[name=${name}]").contentWindow`;
    const main = frame('main');
    const mainDoc = `${main}.document`;
    // Waits for the main frame to show a new document named `file`.
    async function mainShows(file, start) {
        await page.evaluate(`${main}.kvStale = true`);
        await start();
        await page.waitFor(`!${main}.kvStale && ${main}.location.pathname.endsWith(${JSON.stringify('/' + file)}) && ${mainDoc}.readyState == "complete"`,
                           `the main frame to show ${file}`);
    }
    // No token may be seen in any frame.
    async function noTokens(step) {
        const text = await page.evaluate(`["top","menu","main"].map(function (n) { var d = document.querySelector("frame[name=" + n + "]").contentWindow.document; return d.body ? d.body.innerText : ""; }).join("\\n")`);
        check(!text.includes('$$') && !text.includes('$CompanyName$'), `${step}: a token is visible`);
        return text;
    }

    // 1. The index page: the three frames and their texts.
    await page.send('Page.navigate', { url: index.href });
    await page.waitFor(`document.readyState == "complete" && ["top","menu","main"].every(function (n) { var w = document.querySelector("frame[name=" + n + "]").contentWindow;
            return w.document.readyState == "complete" && w.location.pathname.endsWith(n + ".html"); })`,
                       'the frameset to load');
    same(await page.evaluate('document.title'), 'Spring & Summer', 'the title of the index page');
    let seen = await noTokens('index');
    check(seen.includes('Kestovar Test Shop'), 'the top frame shows the company name');
    check(seen.includes('Everything <b>ships</b> fast.'), 'the welcome text shows as typed');
    same(await page.evaluate(`${frame("menu")}.document.querySelectorAll("a[href$='_1.html']").length`), 3, 'the category links of the menu');

    // 2. A category: its products drawn from the page's records, paged.
    await mainShows('0000001_1.html', () => page.evaluate(`${frame("menu")}.document.querySelector("a[href='0000001_1.html']").click()`));
    seen = await noTokens('category');
    same(await page.evaluate(`Array.from(${mainDoc}.querySelectorAll(".kvproduct")).map(function (e) { return e.id; })`),
         ['itm0000001', 'itm0000003'], 'the products of the first category page');
    check(seen.includes('For the kitchen\nand the table'), 'the category details keep their line break');
    same(await page.evaluate(`${mainDoc}.querySelector("#itm0000001 .kvprice").textContent`), '12.50', 'the price shown');
    same(await page.evaluate(`Array.from(${mainDoc}.querySelectorAll("#itm0000001 select")[0].options).map(function (o) { return o.text; })`),
         ['Red', 'Blue', 'Green'], 'the option set drop-down');
    // The discount drop-down follows the quantity typed.
    same(await page.evaluate(`(function () { var b = ${mainDoc}.getElementById("itm0000001"); var q = b.querySelector(".kvquantity");
            q.value = "7"; q.dispatchEvent(new Event("input")); var i = b.querySelectorAll("select")[1].selectedIndex; q.value = "1"; q.dispatchEvent(new Event("input")); return i; })()`),
         1, 'the discount step selected for 7 pieces');
    await mainShows('0000001_2.html', () => page.evaluate(`${mainDoc}.querySelector("a[href='0000001_2.html']").click()`));
    same(await page.evaluate(`${mainDoc}.querySelectorAll(".kvproduct").length`), 2, 'the products of the second page');
    // Record texts are shown as the catalogue holds them, never as markup.
    const hostileShown = await page.evaluate(`${mainDoc}.querySelector("#itm0000009 .kvname").textContent`);
    same(hostileShown, ' Tom s "best" <b>mug</b> \\ </script> caf\u00e9', 'a hostile item name');
    same(await page.evaluate(`${mainDoc}.querySelectorAll("#itm0000009 .kvname b, #itm0000009 .kvdetails i").length`), 0,
         'markup in an item name or details');
    await noTokens('second category page');

    // 3. An item page.
    await mainShows('itm0000002.html', async () => {
        await mainShows('0000002_1.html', () => page.evaluate(`${frame("menu")}.document.querySelector("a[href='0000002_1.html']").click()`));
        await page.evaluate(`${mainDoc}.querySelector("#itm0000002 a[href='itm0000002.html']").click()`);
    });
    same(await page.evaluate(`${mainDoc}.querySelector(".kvfull h1").textContent.trim()`), 'Tee', 'the item page name');
    same(await page.evaluate(`${mainDoc}.querySelector(".kvfull .kvpicture img").getAttribute("src")`), './images/0000002.jpg',
         'the item page picture');
    await noTokens('item');

    // 4. The search, from the top frame; what the customer types is shown as text.
    const search = async (words) => page.evaluate(`(function () { var f = ${frame("top")}.document.forms["search"];
            f.elements["words"].value = ${JSON.stringify(words)}; f.querySelector("input[type=image]").click(); return true; })()`);
    await search('STONEWARE');
    await page.waitFor(`${mainDoc}.querySelector(".kvhits, .kvnohits")`, 'the search results');
    same(await page.evaluate(`Array.from(${mainDoc}.querySelectorAll("a.kvhit")).map(function (a) { return [a.textContent.trim(), a.getAttribute("href")]; })`),
         [['Mug', 'itm0000001.html']], 'the items found for a word of the item text');
    same(await page.evaluate(`${mainDoc}.querySelector("a.kvhitplace").getAttribute("href")`), '0000001_1.html#itm0000001',
         'the place of the item found');
    const typed = '<img src=x onerror=alert(1)> mug';
    await search(typed);
    await page.waitFor(`${mainDoc}.querySelector("h1") && ${mainDoc}.querySelector("h1").textContent.indexOf("onerror") > 0`, 'the second search');
    same(await page.evaluate(`${mainDoc}.querySelectorAll("img").length`), 0, 'markup typed into the search');
    same(await page.evaluate(`${mainDoc}.querySelector("h1").textContent`), `Search: ${typed}`, 'the search words shown');
    await noTokens('search');

    // 5. The cart through the pages: the first shared case.
    let addCount = 0;
    for (const action of uiCase.actions) {
        if (action.add) {
            const item = items[action.add];
            const id = `itm${code7(item.code)}`;
            // Alternately from the category page and from the item page.
            const file = addCount++ % 2 === 0 ? pageOf[item.code] : `${id}.html`;
            await mainShows(file, () => page.evaluate(`${main}.location.href = ${JSON.stringify(file)}`));
            const added = await page.evaluate(`(function (choices, quantity) {
                    var b = ${mainDoc}.getElementById(${JSON.stringify(id)});
                    var selects = b.querySelectorAll(".kvoptions select");
                    for (var i = 0; i < choices.length; i++) {
                        var s = selects[i], found = -1;
                        for (var j = 0; j < s.options.length; j++) if (s.options[j].text == choices[i]) found = j;
                        if (found < 0) return "no choice " + choices[i];
                        s.selectedIndex = found;
                    }
                    b.querySelector(".kvquantity").value = quantity;
                    b.querySelector(".kvaddtocart").click();
                    return b.querySelector(".kvnote").textContent;
                })(${JSON.stringify(action.choices)}, ${JSON.stringify(action.quantity)})`);
            check(added.startsWith('In your cart'), `adding ${action.add}: ${added}`);
            continue;
        }
        if (!(await page.evaluate(`${main}.location.pathname.endsWith("/viewcart.html")`)))
            await mainShows('viewcart.html', () => page.evaluate(`${frame("menu")}.document.querySelector("a[href='viewcart.html']").click()`));
        if (action.change !== undefined) {
            await page.evaluate(`(function () { var input = ${mainDoc}.querySelectorAll("tr.kvline")[${action.change}].querySelector(".kvlinequantity");
                    input.value = ${JSON.stringify(action.quantity)}; input.dispatchEvent(new Event("change")); })()`);
        } else if (action.remove !== undefined) {
            await page.evaluate(`${mainDoc}.querySelectorAll("tr.kvline")[${action.remove}].querySelector(".kvremove").click()`);
        }
    }
    const cartRows = `Array.from(${mainDoc}.querySelectorAll("tr.kvline")).map(function (r) { return Array.from(r.cells).slice(0, 5).map(function (c) {
            var i = c.querySelector("input"); return (i ? i.value : c.textContent).trim(); }); })`;
    same(await page.evaluate(cartRows), uiCase.lines.map((l) => l.slice(1)), 'the cart lines shown');
    const totalsShown = `(function () { var t = {}; ["subtotal","other","taxes","shipping","total"].forEach(function (k) {
            t[k] = ${mainDoc}.querySelector(".kv" + k).textContent; }); return t; })()`;
    same(await page.evaluate(totalsShown), uiCase.totals, 'the cart totals shown');
    seen = await noTokens('cart');
    check(seen.includes('Grand Total'), 'the cart shows the catalogue\'s caption of the total');

    // 6. The order form: filled in, sent by POST with the card number in the body only.
    await page.evaluate(`${mainDoc}.querySelector(".kvorder").click()`);
    await page.waitFor(`${mainDoc}.forms["orderform"]`, 'the order form');
    seen = await noTokens('order form');
    for (const caption of ['Credit Card No.', 'Cardholder Name', 'Ship Via', 'Terms'])
        check(seen.includes(caption), `the order form shows the caption ${caption}`);
    same(await page.evaluate(`Array.from(${mainDoc}.forms["orderform"].elements["shipping via"].options).map(function (o) { return o.text; })`),
         site.shipChoices, 'the shipping choices');
    same(await page.evaluate(cartRows), uiCase.lines.map((l) => l.slice(1)), 'the lines on the order form');
    await page.evaluate(`(function () { var f = ${mainDoc}.forms["orderform"];
            f.elements["Name"].value = "Ann O'Neil <test>"; f.elements["Card Number"].value = "4111111111111111";
            f.elements["Terms"].checked = true; f.querySelector(".kvsend").click(); })()`);
    await page.waitFor(`${mainDoc}.title == "Thank you"`, 'the order to be sent');
    if (same(posts.length, 1, 'orders sent')) {
        const post = posts[0];
        same(post.method, 'POST', 'the order form\'s method');
        check(!post.url.includes('4111'), `the card number is in the URL ${post.url}`);
        const fields = new URLSearchParams(post.body);
        same(fields.get('Card Number'), '4111111111111111', 'the card number sent');
        same(fields.get('Name'), "Ann O'Neil <test>", 'the name sent');
        same(fields.get('total'), uiCase.totals.total, 'the total sent');
        const order = (fields.get('order') || '').split(/\r?\n/);
        same(order.slice(0, 3), ['Order from the web site', 'Please confirm', '1\tMUG-1\tMug, Colour Red\t11.25\t7\t78.75'],
             'the order text: the catalogue\'s message, then the lines');
        same(order[order.length - 1], `Grand Total\t${uiCase.totals.total}`, 'the order text\'s last line');
    }

    // 7. Emptying the cart.
    await mainShows('viewcart.html', () => page.evaluate(`${frame("menu")}.document.querySelector("a[href='viewcart.html']").click()`));
    same(await page.evaluate(`${mainDoc}.querySelectorAll("tr.kvline").length`), uiCase.lines.length, 'the cart kept across pages');
    await page.evaluate(`${mainDoc}.querySelector(".kvemptycart").click()`);
    same(await page.evaluate(`${mainDoc}.querySelectorAll("tr.kvline").length + (${mainDoc}.querySelector(".kvempty") ? 0 : 1)`), 0,
         'the emptied cart');

    // 8. Every shared case through the site's cart.
    for (const c of casesFile.cases) {
        const products = {};
        for (const [key, item] of Object.entries(items))
            products[key] = { ...item, entries: item.scheme ? discountEntries(item.scheme) : [] };
        const got = await page.evaluate(`(function (c, items) {
                saletaxrate = String(c.rates.tax); shippingbase = String(c.rates.shipping); otherrate = String(c.rates.other);
                cartempty();
                function make(item) {
                    var options = [];
                    item.sets.forEach(function (set) {
                        options.push(new mydropdown(set.name, set.elements.map(function (e) { return new dropdownitem(e); })));
                    });
                    if (item.scheme)
                        options.push(new mydropdown(item.scheme.label, item.entries.map(function (e) { return new dropdownitem(e[0], e[1]); }), item.scheme.kind));
                    return new product("itm" + item.code, item.partNo, " " + item.name, "", "", [], true, item.price, options, 0);
                }
                c.actions.forEach(function (a) {
                    if (a.add) cartadd(make(items[a.add]), a.choices, a.quantity);
                    else if (a.change !== undefined) cartchange(a.change, a.quantity);
                    else if (a.remove !== undefined) cartremove(a.remove);
                    else if (a.empty) cartempty();
                });
                var t = carttotals();
                return { lines: cart.map(function (l) { return [l.no, fragmenttext(l.itemno), fragmenttext(l.description), l.unitprice, l.quantity, l.amount]; }),
                         totals: { subtotal: t.subtotal, other: t.other, taxes: t.taxes, shipping: t.shipping, total: t.total } };
            })(${JSON.stringify(c)}, ${JSON.stringify(products)})`);
        same(got.lines, c.lines, `case "${c.name}": lines`);
        same(got.totals, c.totals, `case "${c.name}": totals`);
    }
} catch (e) {
    failures.push(`stopped: ${e.stack || e}`);
}
await finishRun({ browser, maker, work, failures, logged, passed: `PASS: the site in ${chromium}, ${casesFile.cases.length} cart cases` });
