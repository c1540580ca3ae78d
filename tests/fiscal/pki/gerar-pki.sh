#!/usr/bin/env bash
# Makes the test PKI of the NF-e transmitter tests in the folder given (made when missing):
#   ca.pem / ca.key            the test authority
#   a1-legado.pfx, a1.pfx      the company's A1 certificate (CNPJ 11222333000181 in the CN and in
#                              the otherName 2.16.76.1.3.3), PKCS#12 with the legacy ciphers and with
#                              the current ones; password in senha.txt
#   a1-alfa.pfx                an A1 of an alphanumeric CNPJ (12ABC34501DE35), CN only
#   a1-outro.pfx               an A1 of another company (99888777000100)
#   a1-renovado.pfx / .pem     the company's A1 renewed: the same CNPJ, another key and serial
#   a1.pem                     the A1 certificate alone (PEM)
#   servidor.pem / .key        127.0.0.1 and localhost, signed by the test authority
#   servidor-nome.pem / .key   a server certificate of another host name, same authority
#   outra-ca.pem               a foreign authority, with outro-servidor.pem/.key and
#                              outro-cliente.pfx signed by it
#   pronto                     written last: the folder is complete
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
# A folder made before the newest file was added is made again whole.
[ -f pronto ] && [ -f a1-renovado.pfx ] && exit 0
rm -f pronto
umask 077
pass=kelmora-teste
printf '%s' "$pass" > senha.txt
subj_ca="/C=BR/O=Kelmora Teste/CN=Autoridade Certificadora de Teste"

openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 -subj "$subj_ca" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -keyout outra-ca.key -out outra-ca.pem -days 3650 \
    -subj "/C=BR/O=Outra/CN=Autoridade Estranha" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

# leaf <name> <subject> <extensions> <ca-prefix>
leaf() {
    local name=$1 subj=$2 ext=$3 ca=$4
    openssl req -newkey rsa:2048 -nodes -keyout "$name.key" -out "$name.csr" -subj "$subj" 2>/dev/null
    printf '%b\n' "$ext" > "$name.ext"
    openssl x509 -req -in "$name.csr" -CA "$ca.pem" -CAkey "$ca.key" -CAcreateserial -days 365 \
        -extfile "$name.ext" -out "$name.pem" 2>/dev/null
    rm -f "$name.csr" "$name.ext"
}
ext_a1='basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,nonRepudiation,keyEncipherment\nextendedKeyUsage=clientAuth,emailProtection'
leaf a1 "/C=BR/O=ICP-Brasil/CN=PET SHOP AMIGO FIEL LTDA:11222333000181" \
    "$ext_a1\nsubjectAltName=otherName:2.16.76.1.3.3;UTF8:11222333000181" ca
leaf a1-renovado "/C=BR/O=ICP-Brasil/CN=PET SHOP AMIGO FIEL LTDA:11222333000181" \
    "$ext_a1\nsubjectAltName=otherName:2.16.76.1.3.3;UTF8:11222333000181" ca
leaf a1-alfa "/C=BR/O=ICP-Brasil/CN=LOJA ALFA LTDA:12ABC34501DE35" "$ext_a1" ca
leaf a1-outro "/C=BR/O=ICP-Brasil/CN=OUTRA EMPRESA LTDA:99888777000100" \
    "$ext_a1\nsubjectAltName=otherName:2.16.76.1.3.3;UTF8:99888777000100" ca
ext_srv='basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth'
leaf servidor "/CN=127.0.0.1" "$ext_srv\nsubjectAltName=IP:127.0.0.1,DNS:localhost" ca
leaf servidor-nome "/CN=sefaz.exemplo.invalid" "$ext_srv\nsubjectAltName=DNS:sefaz.exemplo.invalid" ca
leaf outro-servidor "/CN=127.0.0.1" "$ext_srv\nsubjectAltName=IP:127.0.0.1,DNS:localhost" outra-ca
leaf outro-cliente "/C=BR/CN=INTRUSO LTDA:11222333000181" "$ext_a1" outra-ca

openssl pkcs12 -export -legacy -inkey a1.key -in a1.pem -certfile ca.pem -passout "pass:$pass" -out a1-legado.pfx
openssl pkcs12 -export -inkey a1.key -in a1.pem -certfile ca.pem -passout "pass:$pass" -out a1.pfx
openssl pkcs12 -export -inkey a1-renovado.key -in a1-renovado.pem -certfile ca.pem -passout "pass:$pass" \
    -out a1-renovado.pfx
openssl pkcs12 -export -inkey a1-alfa.key -in a1-alfa.pem -passout "pass:$pass" -out a1-alfa.pfx
openssl pkcs12 -export -inkey a1-outro.key -in a1-outro.pem -passout "pass:$pass" -out a1-outro.pfx
openssl pkcs12 -export -inkey outro-cliente.key -in outro-cliente.pem -passout "pass:$pass" -out outro-cliente.pfx
# The leaves' own keys are not needed by the tests (the PKCS#12 files hold them).
rm -f a1.key a1-renovado.key a1-alfa.key a1-outro.key outro-cliente.key
touch pronto
