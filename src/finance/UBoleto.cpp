#include "finance/UBoleto.h"

#include "core/Exception.h"
#include "core/uCalculo.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

bool UBoleto_SoDigitos(const QString &s)
{
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

[[noreturn]] void UBoleto_Erro(const char *funcao, const QString &mensagem)
{
    throw Exception(QStringLiteral("Boleto.%1: %2").arg(QLatin1String(funcao), mensagem));
}

const QDate UBoleto_Base(1997, 10, 7);

// `valor` (0 or more) as decimal digits into `buf`; answers where they begin.
char *UBoleto_Digitos(qint64 valor, char (&buf)[24])
{
    char *p = buf + sizeof buf;
    do {
        *--p = char('0' + valor % 10);
        valor /= 10;
    } while (valor > 0);
    return p;
}

// `v` as `largura` digits, zeros on the left.
void UBoleto_Dois(QString &s, int v, int largura)
{
    char buf[24];
    const char *p = UBoleto_Digitos(v, buf);
    const qsizetype n = qsizetype(buf + sizeof buf - p);
    for (qsizetype i = n; i < largura; ++i) {
        s += QLatin1Char('0');
    }
    s += QLatin1String(p, n);
}

// The date in the formats the files use, written without the general date formatter (which
// parses its format on every call); false for any other format or a year outside 1000-9999,
// which the formatter handles.
bool UBoleto_DataCnab(const QDate &data, const char *formato, QString &s)
{
    const int ano = data.year();
    if (ano < 1000 || ano > 9999) {
        return false;
    }
    const QLatin1String f(formato);
    if (f == QLatin1String("ddMMyy")) {
        UBoleto_Dois(s, data.day(), 2);
        UBoleto_Dois(s, data.month(), 2);
        UBoleto_Dois(s, ano % 100, 2);
    } else if (f == QLatin1String("ddMMyyyy")) {
        UBoleto_Dois(s, data.day(), 2);
        UBoleto_Dois(s, data.month(), 2);
        UBoleto_Dois(s, ano, 4);
    } else if (f == QLatin1String("yyyyMMdd")) {
        UBoleto_Dois(s, ano, 4);
        UBoleto_Dois(s, data.month(), 2);
        UBoleto_Dois(s, data.day(), 2);
    } else {
        return false;
    }
    return true;
}

} // namespace

namespace Febraban {

int Modulo10(const QString &digits)
{
    int soma = 0;
    int peso = 2;
    for (int i = digits.size() - 1; i >= 0; --i) {
        int p = digits.at(i).digitValue() * peso;
        soma += p / 10 + p % 10;
        peso = peso == 2 ? 1 : 2;
    }
    return (10 - soma % 10) % 10;
}

int Resto11(const QString &digits, int pesoMaximo)
{
    int soma = 0;
    int peso = 2;
    for (int i = digits.size() - 1; i >= 0; --i) {
        soma += digits.at(i).digitValue() * peso;
        peso = peso == pesoMaximo ? 2 : peso + 1;
    }
    return soma % 11;
}

int DigitoGeral(const QString &digits43)
{
    const int dv = 11 - Resto11(digits43);
    return dv == 0 || dv == 10 || dv == 11 ? 1 : dv;
}

int FatorVencimento(const QDate &vencimento)
{
    if (!vencimento.isValid() || vencimento < UBoleto_Base) {
        UBoleto_Erro("FatorVencimento", QStringLiteral("vencimento %1 anterior a 07/10/1997 ou inválido.")
                                            .arg(vencimento.toString(QStringLiteral("dd/MM/yyyy"))));
    }
    const qint64 dias = UBoleto_Base.daysTo(vencimento);
    // 1000 to 9999, then 1000 again (22/02/2025 is day 10000).
    return dias < 1000 ? int(dias) : int((dias - 1000) % 9000 + 1000);
}

QString ValorCodigoBarras(Currency valor)
{
    const qint64 centavos = TCalculo::Arredondamento(valor, -2).raw() / 100;
    if (centavos < 0 || centavos > Q_INT64_C(9999999999)) {
        UBoleto_Erro("ValorCodigoBarras",
                     QStringLiteral("valor %1 fora do limite do boleto (0,00 a 99.999.999,99).").arg(toString(valor)));
    }
    return QString::number(centavos).rightJustified(10, QLatin1Char('0'));
}

QString CodigoBarras(const QString &banco, const QDate &vencimento, Currency valor, const QString &campoLivre)
{
    if (banco.size() != 3 || !UBoleto_SoDigitos(banco) || campoLivre.size() != 25 || !UBoleto_SoDigitos(campoLivre)) {
        UBoleto_Erro("CodigoBarras", QStringLiteral("banco ou campo livre inválido."));
    }
    const QString fator = QString::number(FatorVencimento(vencimento)).rightJustified(4, QLatin1Char('0'));
    const QString sem = banco + QLatin1Char('9') + fator + ValorCodigoBarras(valor) + campoLivre;
    return sem.left(4) + QString::number(DigitoGeral(sem)) + sem.mid(4);
}

QString LinhaDigitavel(const QString &cb)
{
    if (cb.size() != 44 || !UBoleto_SoDigitos(cb)) {
        UBoleto_Erro("LinhaDigitavel", QStringLiteral("código de barras inválido."));
    }
    const QString c1 = cb.left(4) + cb.mid(19, 5);
    const QString c2 = cb.mid(24, 10);
    const QString c3 = cb.mid(34, 10);
    return c1 + QString::number(Modulo10(c1)) + c2 + QString::number(Modulo10(c2)) + c3 +
           QString::number(Modulo10(c3)) + cb.at(4) + cb.mid(5, 14);
}

QString LinhaDigitavelFormatada(const QString &cb)
{
    const QString l = LinhaDigitavel(cb);
    return l.left(5) + QLatin1Char('.') + l.mid(5, 5) + QLatin1Char(' ') + l.mid(10, 5) + QLatin1Char('.') +
           l.mid(15, 6) + QLatin1Char(' ') + l.mid(21, 5) + QLatin1Char('.') + l.mid(26, 6) + QLatin1Char(' ') +
           l.mid(32, 1) + QLatin1Char(' ') + l.mid(33);
}

} // namespace Febraban

QString TBancoBoleto::NumeroComDigito() const
{
    return Numero() + QLatin1Char('-') + DigitoBanco();
}

void TBancoBoleto::Validar(const TCedenteBoleto &cedente, const TTituloBoleto &titulo) const
{
    // The free field and the barcode raise for what does not fit.
    CodigoBarras(cedente, titulo);
}

QString TBancoBoleto::NossoNumeroImpresso(const TCedenteBoleto &cedente, const TTituloBoleto &titulo) const
{
    const QString dv = DigitoNossoNumero(cedente, titulo);
    return NossoNumero(cedente, titulo) + (dv.isEmpty() ? QString() : QLatin1Char('-') + dv);
}

QString TBancoBoleto::AgenciaCodigoCedente(const TCedenteBoleto &c) const
{
    auto comDigito = [](const QString &n, const QString &d) { return d.isEmpty() ? n : n + QLatin1Char('-') + d; };
    return comDigito(c.Agencia, c.AgenciaDigito) + QLatin1String(" / ") + comDigito(c.Conta, c.ContaDigito);
}

QString TBancoBoleto::CodigoBarras(const TCedenteBoleto &cedente, const TTituloBoleto &titulo) const
{
    return Febraban::CodigoBarras(Numero(), titulo.Vencimento, titulo.ValorDocumento, CampoLivre(cedente, titulo));
}

QString TBancoBoleto::NomeArquivoRemessa(const TCedenteBoleto &, int numero, const QDateTime &agora,
                                         int sequencia) const
{
    // The number is in the name; a second file of the same number (the count set back) gets a suffix.
    const QString base = QStringLiteral("%1_%2_%3")
                             .arg(Numero(), agora.date().toString(QStringLiteral("yyyyMMdd")))
                             .arg(numero, 6, 10, QLatin1Char('0'));
    if (sequencia == 1) {
        return base + QStringLiteral(".REM");
    }
    return sequencia >= 2 && sequencia <= 99 ? QStringLiteral("%1-%2.REM").arg(base).arg(sequencia) : QString();
}

QString GravarRemessa(const TBancoBoleto &banco, const TCedenteBoleto &cedente, const QList<TTituloBoleto> &titulos,
                      int numero, const QString &pasta, const QDateTime &agora, int sequencia, int *usada)
{
    return GravarLinhasRemessa(banco, cedente, banco.Remessa(cedente, titulos, numero, agora), numero, pasta, agora,
                               sequencia, usada);
}

QString GravarLinhasRemessa(const TBancoBoleto &banco, const TCedenteBoleto &cedente, const QStringList &linhas,
                            int numero, const QString &pasta, const QDateTime &agora, int sequencia, int *usada)
{
    QDir dir(pasta);
    if (!dir.exists() && !dir.mkpath(QStringLiteral("."))) {
        UBoleto_Erro("GravarRemessa", QStringLiteral("não foi possível criar a pasta %1.").arg(pasta));
    }
    QByteArray dados;
    for (const QString &l : linhas) {
        dados += l.toLatin1();
        dados += "\r\n";
    }
    QString primeiro, ultimo;
    for (int n = qMax(1, sequencia);; ++n) {
        const QString nome = banco.NomeArquivoRemessa(cedente, numero, agora, n);
        if (nome.isEmpty()) {
            break;
        }
        if (primeiro.isEmpty()) {
            primeiro = nome;
        }
        ultimo = nome;
        // Created only when no file has the name (another workstation's remittance included).
        QFile f(dir.filePath(nome));
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (f.exists()) {
                continue;
            }
            UBoleto_Erro("GravarRemessa",
                         QStringLiteral("não foi possível gravar %1: %2").arg(f.fileName(), f.errorString()));
        }
        if (f.write(dados) != dados.size() || !f.flush()) {
            const QString erro = f.errorString();
            f.close();
            f.remove();
            UBoleto_Erro("GravarRemessa", QStringLiteral("não foi possível gravar %1: %2").arg(f.fileName(), erro));
        }
        f.close();
        if (f.error() != QFileDevice::NoError) {
            const QString erro = f.errorString();
            f.remove();
            UBoleto_Erro("GravarRemessa", QStringLiteral("não foi possível gravar %1: %2").arg(f.fileName(), erro));
        }
        if (usada) {
            *usada = n;
        }
        return nome;
    }
    if (primeiro.isEmpty()) {
        UBoleto_Erro("GravarRemessa", QStringLiteral("o %1 não aceita mais um arquivo de remessa hoje: os nomes de "
                                                     "arquivo do dia já foram usados.")
                                          .arg(banco.Nome()));
    }
    UBoleto_Erro("GravarRemessa", QStringLiteral("o %1 não aceita mais um arquivo de remessa hoje: os nomes %2 a %3 "
                                                 "já existem em %4.")
                                      .arg(banco.Nome(), primeiro, ultimo, pasta));
}

QString InscricaoBoleto(const QString &cpfCnpj)
{
    QString r;
    for (const QChar c : cpfCnpj.toUpper()) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))) {
            r += c;
        }
    }
    return r;
}

QString TextoCnab(const QString &texto)
{
    const QString d = texto.normalized(QString::NormalizationForm_D).toUpper();
    QString r;
    r.reserve(d.size());
    for (const QChar c : d) {
        if (c.category() == QChar::Mark_NonSpacing) {
            continue;
        }
        r += c.unicode() >= 32 && c.unicode() < 127 ? c : QLatin1Char(' ');
    }
    return r;
}

TLinhaCnab::TLinhaCnab(int tamanho) : m_tamanho(tamanho)
{
    m_texto.reserve(tamanho);
}

void TLinhaCnab::Posicao(int inicio, int fim)
{
    if (inicio != m_texto.size() + 1 || fim < inicio || fim > m_tamanho) {
        UBoleto_Erro("TLinhaCnab", QStringLiteral("campo %1-%2 fora de ordem (posição %3).")
                                       .arg(inicio)
                                       .arg(fim)
                                       .arg(m_texto.size() + 1));
    }
}

TLinhaCnab &TLinhaCnab::N(int inicio, int fim, const QString &digitos)
{
    Posicao(inicio, fim);
    const int n = fim - inicio + 1;
    if (!UBoleto_SoDigitos(digitos) || digitos.size() > n) {
        UBoleto_Erro("TLinhaCnab", QStringLiteral("o valor '%1' não cabe nas posições %2 a %3.")
                                       .arg(digitos)
                                       .arg(inicio)
                                       .arg(fim));
    }
    m_texto.resize(m_texto.size() + n - digitos.size(), QLatin1Char('0'));
    m_texto += digitos;
    return *this;
}

TLinhaCnab &TLinhaCnab::N(int inicio, int fim, qint64 valor)
{
    if (valor < 0) {
        UBoleto_Erro("TLinhaCnab", QStringLiteral("valor negativo nas posições %1 a %2.").arg(inicio).arg(fim));
    }
    Posicao(inicio, fim);
    char buf[24];
    const char *p = UBoleto_Digitos(valor, buf);
    const qsizetype d = qsizetype(buf + sizeof buf - p);
    const int n = fim - inicio + 1;
    if (d > n) {
        UBoleto_Erro("TLinhaCnab", QStringLiteral("o valor '%1' não cabe nas posições %2 a %3.")
                                       .arg(QLatin1String(p, d))
                                       .arg(inicio)
                                       .arg(fim));
    }
    m_texto.resize(m_texto.size() + n - d, QLatin1Char('0'));
    m_texto += QLatin1String(p, d);
    return *this;
}

TLinhaCnab &TLinhaCnab::V(int inicio, int fim, Currency valor)
{
    return N(inicio, fim, TCalculo::Arredondamento(valor, -2).raw() / 100);
}

TLinhaCnab &TLinhaCnab::A(int inicio, int fim, const QString &texto)
{
    Posicao(inicio, fim);
    const int n = fim - inicio + 1;
    // Plain ASCII (most names and addresses) comes out as TextoCnab gives it, upper case with
    // control characters blanked, without the decomposition that only accented text needs.
    const bool ascii = std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.unicode() < 128; });
    if (!ascii) {
        m_texto += TextoCnab(texto).left(n).leftJustified(n, QLatin1Char(' '));
        return *this;
    }
    // The field is blanked at once and the text written into it: no append per character.
    const qsizetype k = std::min<qsizetype>(texto.size(), n);
    const qsizetype inicio0 = m_texto.size();
    m_texto.resize(inicio0 + n, QLatin1Char(' '));
    QChar *destino = m_texto.data() + inicio0;
    const QChar *origem = texto.constData();
    for (qsizetype i = 0; i < k; ++i) {
        const char16_t c = origem[i].unicode();
        destino[i] = c < 32 || c == 127 ? QChar(u' ') : c >= 'a' && c <= 'z' ? QChar(char16_t(c - 'a' + 'A')) : QChar(c);
    }
    return *this;
}

TLinhaCnab &TLinhaCnab::B(int inicio, int fim)
{
    Posicao(inicio, fim);
    m_texto.resize(m_texto.size() + fim - inicio + 1, QLatin1Char(' '));
    return *this;
}

TLinhaCnab &TLinhaCnab::Z(int inicio, int fim)
{
    Posicao(inicio, fim);
    m_texto.resize(m_texto.size() + fim - inicio + 1, QLatin1Char('0'));
    return *this;
}

TLinhaCnab &TLinhaCnab::D(int inicio, int fim, const QDate &data, const char *formato)
{
    if (!data.isValid()) {
        return Z(inicio, fim);
    }
    QString texto;
    if (!UBoleto_DataCnab(data, formato, texto)) {
        texto = data.toString(QLatin1String(formato));
    }
    return N(inicio, fim, texto);
}

TLinhaCnab &TLinhaCnab::I(int inicio, int fim, const QString &cpfCnpj)
{
    Posicao(inicio, fim);
    const int n = fim - inicio + 1;
    const QString i = InscricaoBoleto(cpfCnpj);
    if (i.size() > n) {
        UBoleto_Erro("TLinhaCnab", QStringLiteral("a inscrição '%1' não cabe nas posições %2 a %3.")
                                       .arg(cpfCnpj)
                                       .arg(inicio)
                                       .arg(fim));
    }
    m_texto += i.rightJustified(n, QLatin1Char('0'));
    return *this;
}

QString TLinhaCnab::Texto() const
{
    if (m_texto.size() != m_tamanho) {
        UBoleto_Erro("TLinhaCnab", QStringLiteral("linha com %1 posições, esperadas %2.").arg(m_texto.size()).arg(m_tamanho));
    }
    return m_texto;
}
