// A small site made by hand from our templates, laid out the way the
// generator lays out a catalogue's site: the template tokens filled, the
// menu frame, the category pages with their item records, the item pages,
// search.js, the style sheets and the pictures. Texts are escaped as the
// generator escapes them: record strings are HTML fragments inside
// JavaScript strings.

import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const CRLF = '\r\n';
const Q = '"';

export function htmlText(text) {
    return String(text).replace(/[&<>"']|[^\x09\x0a\x0d\x20-\x7e]/gu, (c) => {
        switch (c) {
        case '&': return '&amp;';
        case '<': return '&lt;';
        case '>': return '&gt;';
        case '"': return '&quot;';
        case "'": return '&#39;';
        default: return `&#${c.codePointAt(0)};`;
        }
    });
}

export function jsString(text) {
    let out = '';
    for (const ch of String(text)) {
        const code = ch.codePointAt(0);
        if (ch === '\\' || ch === '"' || ch === "'" || ch === '<' || ch === '>' || ch === '&' || code < 0x20 || code > 0x7e) {
            for (const unit of ch.split('').map((u) => u.charCodeAt(0)))
                out += '\\u' + unit.toString(16).toUpperCase().padStart(4, '0');
        } else {
            out += ch;
        }
    }
    return out;
}

const fragment = (text) => htmlText(text).replace(/\r\n/g, '<BR>');
const code7 = (n) => String(n).padStart(7, '0');

function replaceAll(text, token, value) { return text.split(token).join(value); }

// The discount drop-down's entries: the first step from 1, each later one
// from the previous bound plus 1, up to the open top.
export function discountEntries(scheme) {
    const entries = [];
    for (let i = 0; i < scheme.to.length; i++) {
        const to = scheme.to[i];
        const label = i === 0 ? ` 1  To ${to}` : `${Number(scheme.to[i - 1]) + 1} To ${to}`;
        entries.push([label, String(scheme.value[i])]);
        if (to === '+') break;
    }
    return entries;
}

function itemRecords(item, page) {
    const itm7 = code7(item.code);
    let p = 'var options = new Array(), o=0;' + CRLF;
    let s = p;
    p += `var myimages=new Array("./images/${itm7}.jpg","itm${itm7}.html","./images/1${itm7}.jpg");` + CRLF;
    s += `var myimages=new Array("./images/${itm7}.jpg","itm${itm7}.html");` + CRLF;
    let options = '';
    for (const set of item.optionSets || []) {
        options += 'var values=new Array(), v=0;' + CRLF;
        for (const element of set.elements)
            options += ` values[v++]=new parent.dropdownitem(${Q}${jsString(htmlText(element))}${Q}); ` + CRLF;
        options += `options[o++] = new parent.mydropdown(${Q}${jsString(htmlText(set.name))}${Q},values);` + CRLF;
    }
    if (item.scheme) {
        options += 'var values=new Array(), v=0;' + CRLF;
        for (const [label, value] of discountEntries(item.scheme))
            options += ` values[v++]=new parent.dropdownitem(${Q}${label}${Q},${Q}${value}${Q}); ` + CRLF;
        options += `options[o++] = new parent.mydropdown(${Q}${jsString(htmlText(item.scheme.label))}${Q},values,${Q}${item.scheme.kind}${Q});` + CRLF;
    }
    p += options;
    s += options;
    const name = jsString(' ' + htmlText(item.name.replace(/'/g, ' ')));
    const details = jsString(' ' + fragment(item.details || ''));
    const text = jsString(' ' + fragment(item.text || ''));
    const head = `new parent.product(${Q}itm${itm7}${Q},${Q}${jsString(htmlText(item.partNo))}${Q},${Q}${name}${Q},${Q}${details}${Q},${Q}${text}${Q},`;
    p += `products[p++] = ${head}myimages,true,  ${item.price} ,options,${item.shipping ?? 0});` + CRLF + CRLF;
    s += `var product = ${head}myimages,true, ${item.price} ,options);` + CRLF + CRLF;
    const searchText = jsString((fragment(item.details || '') + fragment(item.text || '')).replace(/<BR>/gi, ' '));
    const searchName = jsString(' ' + htmlText(item.name));
    const search = `searchme[s++]=new searchthing(${Q}itm${itm7}.html${Q},${Q}${searchName}${Q},${Q}${searchText}${Q});` + CRLF
        + `searchme[s++]=new searchthing(${Q}${page}#itm${itm7}${Q},${Q}${searchName}${Q},${Q}${searchText}${Q});` + CRLF;
    return { page: p, script: s, search };
}

function categoryPages(category, perPage) {
    const ctg7 = code7(category.code);
    const head = ['<html>', '<head>', "<META NAME='KeyWords' CONTENT=''>", "<META NAME='description' CONTENT=''>",
        '<LINK REL=stylesheet HREF="category.css" TYPE="text/css">', `<title>${htmlText(category.name)}</title>`,
        '<script language="javascript">', 'function buildcategory(){', 'var products=new Array(), p=0;'].join(CRLF) + CRLF;
    const middle = ['}', '</script>', '</head>', '<body>', '<script language="javascript">', 'buildcategory();',
        'parent.displaycategory(this.document,thiscategory);', '</script>'].join(CRLF);
    const record = `thiscategory=new parent.category(${Q}${jsString(htmlText(category.name))}${Q} ,${Q}${jsString(fragment(category.details || ''))}${Q},${Q}${Q},products);` + CRLF;
    const pages = [];
    const itemPages = [];
    let search = '';
    const chunks = [];
    for (let i = 0; i < category.items.length; i += perPage) chunks.push(category.items.slice(i, i + perPage));
    if (!chunks.length) chunks.push([]);
    chunks.forEach((items, index) => {
        const n = index + 1;
        const name = `${ctg7}_${n}.html`;
        let text = head;
        for (const item of items) {
            const r = itemRecords(item, name);
            text += r.page;
            search += r.search;
            itemPages.push({ item, script: r.script });
        }
        text += record + middle;
        if (!items.length) text += '<p> There are no Items in this category at present and will be added soon.</p>';
        const last = n === chunks.length;
        if (!last) {
            text += n === 1
                ? "<table width=100%><tr><td width=50% align=left><img src='images/prev.gif' border=0></td>"
                : `<table width=100%><tr><td width=50% align=left><a href='${ctg7}_${n - 1}.html'><img src='images/prev.gif' border=0></a></td>`;
            text += `<td width=50% align=right><a href='${ctg7}_${n + 1}.html'><img src='images/next.gif' border=0 ></a></td></tr></table>`;
        } else if (n > 1) {
            text += `<table width=100%><tr><td align=left><a href='${ctg7}_${n - 1}.html'><img src='images/prev.gif' border=0></a></td><td align=right><img src='images/next.gif' border=0></td></tr></table>  `;
        }
        text += '</body></html>' + CRLF;
        pages.push({ name, text });
    });
    return { pages, itemPages, search };
}

const LABELS = ['Name', 'Company', 'Address', 'City', 'State', 'Zip', 'Country', 'Telephone', 'Fax', 'Email',
    'Payment Method', 'Card Number', 'Expiration Date', 'Cardholder Name', 'Ship Via', 'Notes', 'Item No',
    'Description', 'Unit Price', 'Quantity', 'Amount', 'Subtotal', 'Other', 'Taxes', 'Shipping', 'Total', 'Terms'];

// site: { catalogName, companyName, welcome, keywords, message, rates, recipient,
//         labels: {default: caption}, shipChoices, paymentChoices, categories: [...], perPage }
export function buildFixtureSite(templatesDir, binDir, outDir, site) {
    mkdirSync(path.join(outDir, 'images'), { recursive: true });
    const read = (name) => readFileSync(path.join(templatesDir, name), 'utf8');
    const write = (name, text) => writeFileSync(path.join(outDir, name), text);

    const select = (name, choices) => choices.length
        ? `<select name='${name}'>` + choices.map((c) => `<option>${htmlText(c)}</option>`).join('') + '</select>'
        : `<input type=hidden name='${name}' >`;
    let index = read('index.html');
    index = replaceAll(index, '$$CatalogName$$', htmlText(site.catalogName));
    // The server mode: the mailer, the two hidden fields and "get", which the
    // form must never use.
    index = replaceAll(index, '$$WhereToSendEmail$$', 'emailscript.asp');
    index = replaceAll(index, '$$ADD&SUB$$', "<input type=hidden name=email value = 'shop@example.com' ><input type=hidden name=subject value='Web order' >");
    index = replaceAll(index, '$$Method$$', ' method=get ');
    index = replaceAll(index, '$$MessageToSend$$', site.message.split('\r\n').map(jsString).join('\\n') + '\\n');
    index = replaceAll(index, '$$SALETAX$$', String(site.rates.tax));
    index = replaceAll(index, '$$SHIPPIGN$$', String(site.rates.shipping));
    index = replaceAll(index, '$$OTHERTAX$$', String(site.rates.other));
    for (const name of LABELS)
        index = replaceAll(index, `$$MY${name}$$`, htmlText(site.labels[name] ?? name));
    index = replaceAll(index, '$$SHIPPINGVIASEL$$', select('shipping via', site.shipChoices));
    index = replaceAll(index, '$$PAYMENTVIASEL$$', select('payment choices', site.paymentChoices));
    index = replaceAll(index, '$$KEYWORDS$$', htmlText(site.keywords));
    index = replaceAll(index, '$$CATALOGLOGOIMAGE$$', "<img src='./images/cataloglogo.jpg' border=1>");
    write('index.html', index);

    write('top.html', replaceAll(read('top.html'), '$CompanyName$', htmlText(site.companyName)));
    let main = read('main.html');
    main = replaceAll(main, '$$CatalogName$$', htmlText(site.catalogName));
    main = replaceAll(main, '$$WELCOMETEXT$$', htmlText(site.welcome).replace(/\r\n/g, '<BR>'));
    main = replaceAll(main, '$$KEYWORDS$$', htmlText(site.keywords));
    main = replaceAll(main, '$$CATALOGLOGOIMAGE$$', "<img src='./images/cataloglogo.jpg' border=1>");
    main = replaceAll(main, '$$CATALOGBANNERIMAGE$$', '');
    write('main.html', main);
    let contact = read('contactus.html');
    for (const [token, value] of Object.entries(site.contact))
        contact = replaceAll(contact, token, htmlText(value));
    contact = replaceAll(contact, '$$KEYWORDS$$', htmlText(site.keywords));
    write('contactus.html', contact);
    write('viewcart.html', read('viewcart.html'));
    write('showfull.html', read('showfull.html'));
    write('emailscript.asp', replaceAll(read('emailscript.asp'), '$$RECIPIENT$$', site.recipient));

    for (const sheet of ['top', 'left', 'catalog', 'category', 'item', 'other'])
        write(`${sheet}.css`, `BODY { background-color: #FFFFFF; color: #000000 }${CRLF}A:link { color: #0000FF }${CRLF}`);

    const picture = (from, to) => copyFileSync(path.join(binDir, from), path.join(outDir, 'images', to));
    picture('Data/images/del.gif', 'del.gif');
    picture('Data/images/ctgbullet.gif', 'ctgbullet.gif');
    for (const b of ['addtocart', 'back', 'close', 'emptycart', 'mailorder', 'viewcart', 'viewdetails', 'search',
                     'home', 'categories', 'contactus', 'order', 'next', 'prev'])
        picture(`data/images/${b}.gif`, `${b}.gif`);
    picture('data/images/home.gif', 'companylogo.gif');
    copyFileSync(path.join(binDir, 'splash.jpg'), path.join(outDir, 'images', 'cataloglogo.jpg'));

    let menu = "<html><head><base target=main><LINK REL=stylesheet HREF='left.css' TYPE='text/css'></head><body class=menu><table align='left' width='100%'>";
    let search = 'function buildsearch(){' + CRLF + '   var s=0;' + CRLF + '   searchme=new Array();' + CRLF;
    if (site.categories.length) {
        menu += "<tr><td><a href='main.html' ><img src='./images/home.gif' border=0 ></a></td></tr><tr><td><a href='javascript:void(0)' onclick=\"alert('Please browse through categories shown below')\" ><img src='./images/categories.gif' border=0 ></a></td></tr>";
        for (const category of site.categories) {
            menu += `<tr><td noWrap>&nbsp;&nbsp;<img src = ./images/ctgbullet.gif>&nbsp;<a href='${code7(category.code)}_1.html' target='main'><b><i>${htmlText(category.name)}</i></b></a></td></tr>` + CRLF;
            const made = categoryPages(category, site.perPage);
            for (const page of made.pages) write(page.name, page.text);
            for (const { item, script } of made.itemPages) {
                const itm7 = code7(item.code);
                let full = read('showfull.html');
                full = replaceAll(full, '$$PRODUCTDATA$$', script);
                full = replaceAll(full, '$$KEYWORDS$$', '');
                full = replaceAll(full, '$$DESCRIPTION$$', '');
                full = replaceAll(full, '$$TITLE$$', htmlText(item.name));
                write(`itm${itm7}.html`, full);
                copyFileSync(path.join(binDir, 'splash.jpg'), path.join(outDir, 'images', `${itm7}.jpg`));
                copyFileSync(path.join(binDir, 'splash.jpg'), path.join(outDir, 'images', `1${itm7}.jpg`));
            }
            search += made.search;
        }
        menu += "<tr><td><a href='contactus.html' ><img src='./images/contactus.gif' border=0 ></a></td></tr><tr><td><a href='viewcart.html' ><img src='./images/order.gif' border=0 ></a></td></tr>";
    }
    write('menu.html', menu + '</table></body></html>');
    write('search.js', search + '}');
}
