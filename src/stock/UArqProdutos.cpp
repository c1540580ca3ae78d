#include "stock/UArqProdutos.h"

#include "core/CodePages.h"
#include "core/Exception.h"
#include "core/UConexao.h"

#include <QDir>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace {

// Appends a number with zeros in front up to `largura`; false when it does not fit (or is
// negative), the line being of no use then.
bool UArqProdutos_Zeros(QString &linha, qint64 valor, int largura)
{
    if (valor < 0) {
        return false;
    }
    char digitos[24];
    int n = int(sizeof digitos);
    do {
        digitos[--n] = char('0' + valor % 10);
        valor /= 10;
    } while (valor != 0);
    const int tamanho = int(sizeof digitos) - n;
    if (tamanho > largura) {
        return false;
    }
    while (n > int(sizeof digitos) - largura) {
        digitos[--n] = '0';
    }
    linha += QLatin1String(digitos + n, largura);
    return true;
}

bool UArqProdutos_Separa(char16_t u)
{
    return u < 0x20 || (u >= 0x7F && u < 0xA0) || u == '|' || u == 0x2028 || u == 0x2029;
}

void UArqProdutos_Descricao(QString &linha, const QString &texto)
{
    const qsizetype antes = linha.size();
    UArqProdutos::AcrescentarCampo(linha, texto, 25);
    for (qsizetype i = linha.size() - antes; i < 25; ++i) {
        linha += QLatin1Char(' ');
    }
}

} // namespace

namespace UArqProdutos {

QString TextoDeCampo(const QString &texto)
{
    QString r;
    AcrescentarCampo(r, texto);
    return r;
}

void AcrescentarCampo(QString &linha, const QString &texto, qsizetype maximo)
{
    const qsizetype n = maximo < 0 ? texto.size() : std::min(maximo, texto.size());
    const qsizetype antes = linha.size();
    linha.append(texto.constData(), n);
    QChar *c = linha.data() + antes;
    for (qsizetype i = 0; i < n; ++i) {
        if (UArqProdutos_Separa(c[i].unicode())) {
            c[i] = QLatin1Char(' ');
        }
    }
}

void GravarLinhas1252(const QString &arquivo, const QStringList &linhas)
{
    qsizetype total = 0;
    for (const QString &l : linhas) {
        total += l.size() + 2;
    }
    QByteArray bytes(total, Qt::Uninitialized);
    char *saida = bytes.data();
    for (const QString &l : linhas) {
        const QChar *c = l.constData();
        for (qsizetype i = 0, n = l.size(); i < n; ++i) {
            const char16_t u = c[i].unicode();
            // Printable ASCII is its own byte; the rest through the code page's table.
            *saida++ = u >= 0x20 && u < 0x7F ? char(u) : CodificarCaractere(c[i], TPaginaCodigo::pc1252);
        }
        *saida++ = '\r';
        *saida++ = '\n';
    }
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
    }
}

QString TArqProdutosToledo::Linha(const TProduto &p)
{
    if (p.TipoVenda < tvPorPeso || p.TipoVenda > tvPorUnidadeEAN13) {
        return QString();
    }
    QString linha;
    linha.reserve(83);
    // The price in whole hundredths, whatever the workstation's decimal separator.
    if (!UArqProdutos_Zeros(linha, p.Departamento, 2) || !UArqProdutos_Zeros(linha, int(p.TipoVenda), 1) ||
        !UArqProdutos_Zeros(linha, p.ID, 6) || !UArqProdutos_Zeros(linha, p.Preco.rounded(2).raw() / 100, 6) ||
        !UArqProdutos_Zeros(linha, p.Validade, 3)) {
        return QString();
    }
    UArqProdutos_Descricao(linha, p.Descricao1);
    UArqProdutos_Descricao(linha, p.Descricao2);
    // The fixed fields: 6, 3, 1, 2, 1 and 2 zeros.
    linha += QLatin1String("000000000000000");
    return linha;
}

void TArqProdutosToledo::SetListaProdutos(const TListaProdutos &Lista)
{
    Arquivo.clear();
    m_recusados.clear();
    for (int i = 0; i < Lista.Count(); ++i) {
        const TProduto &p = *Lista.GetObject(i);
        const QString l = Linha(p);
        if (l.isEmpty()) {
            m_recusados << QStringLiteral("%1 - %2 (R$ %3)")
                               .arg(p.ID)
                               .arg(TextoDeCampo(p.Descricao1).trimmed(), p.Preco.toBrazilian(2));
            continue;
        }
        Arquivo << l;
    }
}

void TArqProdutosToledo::Salvar(const QString &Pasta)
{
    if (Pasta.trimmed().isEmpty() || !QDir(Pasta).exists()) {
        throw Exception(QStringLiteral("Pasta não encontrada."));
    }
    GravarLinhas1252(QDir(Pasta).filePath(QStringLiteral("CADASTRO.TXT")), Arquivo);
}

std::unique_ptr<IArqProdutos> CriarArqProdutos(const QString &fabricante)
{
    if (fabricante.compare(QLatin1String("TOLEDO"), Qt::CaseInsensitive) == 0) {
        return std::make_unique<TArqProdutosToledo>();
    }
    return nullptr;
}

void LerProdutosBalanca(TConexao &conexao, TListaProdutos &lista)
{
    QSqlQuery q(conexao.Db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(QStringLiteral("SELECT idProduto, nome, un, valVenda, qtdeDiasVenc FROM produtos WHERE status = 'A' "
                               "AND cargaBalanca = 'S' ORDER BY idProduto"))) {
        throw Exception(QStringLiteral("LerProdutosBalanca: \r") + q.lastError().text());
    }
    while (q.next()) {
        auto p = std::make_unique<TProduto>();
        p->Departamento = 1;
        p->TipoVenda = q.value(2).toString().trimmed().compare(QLatin1String("KG"), Qt::CaseInsensitive) == 0
                           ? tvPorPeso
                           : tvPorUnidade;
        // A key or shelf life beyond its 32 or 16 bits is kept negative: out of its field, so
        // the product is left out of the file.
        const qint64 id = q.value(0).toLongLong();
        p->ID = id > 0x7FFFFFFF ? -1 : qint32(id);
        const QVariant preco = q.value(3);
        p->Preco = preco.isNull() ? Currency() : Currency::fromSql(preco.toString());
        const QVariant dias = q.value(4);
        const qint64 validade = dias.isNull() ? 0 : dias.toLongLong();
        p->Validade = validade > 32767 ? qint16(-1) : qint16(validade);
        p->Descricao1 = q.value(1).toString();
        lista.Add(std::move(p));
    }
}

} // namespace UArqProdutos
