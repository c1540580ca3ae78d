#include "stock/UArqProdutos.h"

#include "core/CodePages.h"
#include "core/Exception.h"
#include "core/UConexao.h"

#include <QDir>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// A number with zeros in front up to `largura`; empty when it does not fit (or is negative).
QString UArqProdutos_Zeros(qint64 valor, int largura)
{
    const QString t = QString::number(valor);
    if (valor < 0 || t.size() > largura) {
        return QString();
    }
    return t.rightJustified(largura, QLatin1Char('0'));
}

QString UArqProdutos_Descricao(const QString &texto)
{
    return UArqProdutos::TextoDeCampo(texto).left(25).leftJustified(25, QLatin1Char(' '));
}

} // namespace

namespace UArqProdutos {

QString TextoDeCampo(const QString &texto)
{
    QString r = texto;
    for (QChar &c : r) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == '|' || u == 0x2028 || u == 0x2029) {
            c = QLatin1Char(' ');
        }
    }
    return r;
}

void GravarLinhas1252(const QString &arquivo, const QStringList &linhas)
{
    QByteArray bytes;
    for (const QString &l : linhas) {
        bytes += CodificarPagina(l, TPaginaCodigo::pc1252);
        bytes += "\r\n";
    }
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
    }
}

QString TArqProdutosToledo::Linha(const TProduto &p)
{
    // The price in whole hundredths, whatever the workstation's decimal separator.
    const QString campos[] = {UArqProdutos_Zeros(p.Departamento, 2), QString::number(int(p.TipoVenda)),
                              UArqProdutos_Zeros(p.ID, 6), UArqProdutos_Zeros(p.Preco.rounded(2).raw() / 100, 6),
                              UArqProdutos_Zeros(p.Validade, 3)};
    QString linha;
    for (const QString &c : campos) {
        if (c.isEmpty()) {
            return QString();
        }
        linha += c;
    }
    if (p.TipoVenda < tvPorPeso || p.TipoVenda > tvPorUnidadeEAN13) {
        return QString();
    }
    return linha + UArqProdutos_Descricao(p.Descricao1) + UArqProdutos_Descricao(p.Descricao2) +
           QStringLiteral("000000") + QStringLiteral("000") + QStringLiteral("0") + QStringLiteral("00") +
           QStringLiteral("0") + QStringLiteral("00");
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
        p->TipoVenda = q.value(2).toString().trimmed().toUpper() == QLatin1String("KG") ? tvPorPeso : tvPorUnidade;
        // A key or shelf life beyond its 32 or 16 bits is kept negative: out of its field, so
        // the product is left out of the file.
        const qint64 id = q.value(0).toLongLong();
        p->ID = id > 0x7FFFFFFF ? -1 : qint32(id);
        p->Preco = q.value(3).isNull() ? Currency() : Currency::fromSql(q.value(3).toString());
        const qint64 validade = q.value(4).isNull() ? 0 : q.value(4).toLongLong();
        p->Validade = validade > 32767 ? qint16(-1) : qint16(validade);
        p->Descricao1 = q.value(1).toString();
        lista.Add(std::move(p));
    }
}

} // namespace UArqProdutos
