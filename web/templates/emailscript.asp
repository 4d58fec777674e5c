<%@ Language="VBScript" %>
<%
Option Explicit
' The site's order mailer. The order form posts here; every field of the
' request body goes into one plain-text mail to the shop. The recipient is
' written into this script when the site is generated and nothing in the
' request can change it: the form's own "email" field is ignored.
Const RECIPIENT = "$$RECIPIENT$$"

' A header value taken from the request: line breaks dropped so the value
' cannot add headers of its own, and held to a sensible length.
Function HeaderValue(text, limit)
    Dim v
    v = Replace(Replace(Replace(CStr(text), vbCr, " "), vbLf, " "), vbTab, " ")
    If Len(v) > limit Then v = Left(v, limit)
    HeaderValue = Trim(v)
End Function

Function Page(title, message)
    Page = "<html><head><title>" & Server.HTMLEncode(title) & "</title>" & _
           "<link rel=""stylesheet"" href=""other.css"" type=""text/css""></head>" & _
           "<body class=""other""><h1>" & Server.HTMLEncode(title) & "</h1><p>" & _
           Server.HTMLEncode(message) & "</p><p><a href=""main.html"">Back to the catalogue</a></p></body></html>"
End Function

Response.ContentType = "text/html"
Response.CharSet = "utf-8"
Response.AddHeader "Cache-Control", "no-store"

' Card numbers travel in the request body only: anything else is refused.
If UCase(Request.ServerVariables("REQUEST_METHOD")) <> "POST" Then
    Response.Status = "405 Method Not Allowed"
    Response.AddHeader "Allow", "POST"
    Response.Write Page("Order not sent", "Please send the order from the order form.")
    Response.End
End If

If Len(RECIPIENT) = 0 Or InStr(RECIPIENT, "@") = 0 Then
    Response.Status = "500 Internal Server Error"
    Response.Write Page("Order not sent", "This shop has no order address set up.")
    Response.End
End If

Dim subject, replyTo, body, key, mail
subject = HeaderValue(Request.Form("subject"), 200)
If Len(subject) = 0 Then subject = "Web order"
replyTo = HeaderValue(Request.Form("Customer Email"), 254)
If InStr(replyTo, "@") = 0 Or InStr(replyTo, ",") > 0 Or InStr(replyTo, ";") > 0 Then replyTo = ""

body = ""
For Each key In Request.Form
    If LCase(key) <> "email" And LCase(key) <> "subject" Then
        body = body & key & ": " & Request.Form(key) & vbCrLf
    End If
Next

On Error Resume Next
Set mail = Server.CreateObject("CDO.Message")
mail.From = RECIPIENT
mail.To = RECIPIENT
If Len(replyTo) > 0 Then mail.ReplyTo = replyTo
mail.Subject = subject
mail.BodyPart.Charset = "utf-8"
mail.TextBody = body
mail.Send
If Err.Number <> 0 Then
    Err.Clear
    On Error GoTo 0
    Response.Status = "500 Internal Server Error"
    Response.Write Page("Order not sent", "The order could not be mailed. Please try again later.")
    Response.End
End If
On Error GoTo 0
Set mail = Nothing

Response.Write Page("Thank you", "Your order has been sent.")
%>
