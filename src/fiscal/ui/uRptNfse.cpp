/*
 * Prints the provisional receipt by drawing each page directly with QPainter inside a single free
 * band. The constructor settles the connection and the base query; Execute creates a TReport, has
 * Montar narrow the query to fID and fItens and attach the drawing function, and then hands the
 * report to the preview. The drawing function runs for a row after Montar has returned, so it
 * carries its own copies of the company and municipality. On the page a running y moves down block
 * by block, each uRptNfse_Bloco call returning the height it used.
 */
#include "fiscal/ui/uRptNfse.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UDataSet.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UBaseForm.h"

#include <QDate>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <utility>
#include <vector>

namespace {

using uRptNfse_Par = std::pair<QString, QString>;

// The spaces at the start of both notices are the paragraph indent on paper. The two texts are
// joined with a line break in the last box of the page.
const char *const uRptNfse_Aviso1 =
    "     Este documento não substitui a NFS-e e deverá ser substituído por NFS-e até o 7°(sétimo) dia "
    "subsequente ao de sua emissão, conforme §2°, art. 10 do Decreto n° 1.576/2014.";
const char *const uRptNfse_Aviso2 =
    "     O RPS deve ser emitido em 2 (duas) vias, sendo a 1ª(primeira) entregue ao tomador de serviço, ficando a "
    "2ª(segunda) em poder do emitente. A não conversão do RPS em NFS-e equipara-se a não emissão da Nota Fiscal de "
    "Serviço e sua conversão fora do prazo, sujeitará o prestador de serviços às penalidades previstas na "
    "legislação em vigor.";

QString uRptNfse_U(const char *t)
{
    // The literals hold accented letters as UTF-8 bytes; reading them as Latin-1 would turn each
    // such letter into two characters.
    return QString::fromUtf8(t);
}

// A titled block of caption/value cells, `colunas` to a line; returns the height used.
double uRptNfse_Bloco(QPainter &p, const TReportDesenhoInfo &info, double x, double y, double largura,
                      const QString &titulo, const std::vector<uRptNfse_Par> &campos, int colunas)
{
    const double alturaTitulo = 5.5;
    const double alturaLinha = 9;
    // Width 0 is Qt's cosmetic pen: one device pixel wide whatever the painter's scale.
    p.setPen(QPen(Qt::black, 0));
    p.fillRect(QRectF(x, y, largura, alturaTitulo), QColor(0xDD, 0xDD, 0xDD));
    p.drawRect(QRectF(x, y, largura, alturaTitulo));
    p.setFont(info.Fonte(9, true));
    p.drawText(QRectF(x + 1, y, largura - 2, alturaTitulo), Qt::AlignVCenter | Qt::AlignHCenter, titulo);
    // Rounds up, so a partly filled last line still counts. Twelve fields in 2 columns give (12 +
    // 1) / 2 = 6 lines, and a height of 5.5 + 6 * 9 = 59.5. `colunas` must not be 0.
    const int linhas = (int(campos.size()) + colunas - 1) / colunas;
    const double celula = largura / colunas;
    for (size_t i = 0; i < campos.size(); ++i) {
        const int l = int(i) / colunas;
        const int c = int(i) % colunas;
        const QRectF r(x + c * celula, y + alturaTitulo + l * alturaLinha, celula, alturaLinha);
        p.drawRect(r);
        // Caption and value share the cell, small at the top and bold at the bottom. The painter
        // keeps the last font set, so it is switched before each text.
        p.setFont(info.Fonte(6.5));
        p.drawText(r.adjusted(0.8, 0.5, -0.8, 0), Qt::AlignLeft | Qt::AlignTop, campos[i].first);
        p.setFont(info.Fonte(8.5, true));
        p.drawText(r.adjusted(0.8, 0, -0.8, -0.8), Qt::AlignLeft | Qt::AlignBottom, campos[i].second);
    }
    // Only the block itself is counted; callers add the gap of 3 below it.
    return alturaTitulo + linhas * alturaLinha;
}

} // namespace

// The connection is borrowed, not owned, so it must outlive this object. The shared one is used
// when the argument is null, and having neither throws.
TrptNfse::TrptNfse(TConexao *conexao) : m_conexao(conexao ? conexao : ConexaoCompartilhada())
{
    if (!m_conexao) {
        throw Exception(uRptNfse_U("TrptNfse: \rO módulo de dados não foi criado."));
    }
    // Cancelled items and cancelled documents never print.
    sSQL = QStringList{
        QStringLiteral("SELECT"),
        QStringLiteral("  i.idServico, i.idItem, i.idProduto, i.valUn, i.qtde, i.bcISS, i.aliquotaISS, i.vISS, "
                       "i.numRps, i.codVerRps, i.deducoes,"),
        QStringLiteral("  (i.descCondicional + i.descIncondicional) descontos, i.retencoesFederais, "
                       "i.outrasRetencoes, i.vTotal, i.vPIS, i.vCOFINS, i.vIRRF, i.vINSS, i.vCSLL, r.nome,"),
        QStringLiteral("  s.idPessoa, cs.uf AS ServUf, cs.cidade AS ServCidade, s.bairro AS ServBairro, "
                       "s.logradouro AS ServLogradouro, s.numero AS ServNumero, s.dtEmissao,"),
        QStringLiteral("  p.razaoSocial, p.nomeFantasia, p.cpfCnpj, p.im, ct.uf AS TomaUf, ct.cidade AS TomaCidade, "
                       "p.bairro AS TomaBairro, p.logradouro AS TomaLogradouro, p.numero AS TomaNumero, "
                       "p.complemento AS TomaComplemento, p.cep, p.tel, p.email"),
        QStringLiteral("FROM servicos_itens i"),
        QStringLiteral("  JOIN servicos s ON (s.idServico = i.idServico)"),
        QStringLiteral("  JOIN produtos r ON (r.idProduto = i.idProduto)"),
        QStringLiteral("  JOIN pessoas p ON (p.idPessoa = s.idPessoa)"),
        QStringLiteral("  JOIN cidades cs ON (cs.codcidade = s.codCidade)"),
        QStringLiteral("  LEFT JOIN cidades ct ON (ct.codcidade = p.codCidade)"),
        QStringLiteral("WHERE"),
        QStringLiteral("  i.cancelado = 'N'"),
        QStringLiteral("  AND s.cancelado = 'N'"),
    };
}

// Defined here rather than in the header because unique_ptr needs the complete TDataSet type to
// destroy it, and the header only declares the name.
TrptNfse::~TrptNfse() = default;

void TrptNfse::Montar(TReport &r)
{
    // Works on a copy, so sSQL keeps its base text and Montar can be called again with another fID
    // or fItens.
    QStringList sql = sSQL;
    sql << QStringLiteral("  AND s.idServico = :pIdServico");
    QVariantMap params;
    // Text that is not a number converts to 0 here.
    params.insert(QStringLiteral("pIdServico"), fID.toLongLong());
    // Each item gets its own named parameter: items 3 and 7 give IN (:pItem0,:pItem1) with the
    // values 3 and 7. The condition is left out for an empty list, since an empty IN () is not
    // valid SQL in common databases and no condition means every item.
    if (!fItens.isEmpty()) {
        QStringList nomes;
        for (int k = 0; k < fItens.size(); ++k) {
            const QString nome = QStringLiteral("pItem%1").arg(k);
            nomes << QLatin1Char(':') + nome;
            params.insert(nome, fItens.at(k));
        }
        sql << QStringLiteral("  AND i.idItem IN (") + nomes.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // Follows the optional item filter because ORDER BY has to come after all conditions.
    sql << QStringLiteral("ORDER BY i.idItem");
    // A new call replaces the data set and destroys the previous one, which an earlier TReport was
    // given. This object owns it, so keep the object alive while its report is in use.
    zqServicos = std::make_unique<TDataSet>(m_conexao);
    zqServicos->SetSQL(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        zqServicos->SetParam(it.key(), it.value());
    }

    r.Titulo = uRptNfse_U("Recipo Provisório de Serviço - RPS");
    // The band below draws its own heading, so the report's page header is turned off.
    r.CabecalhoPagina = false;
    r.Summary = false;
    r.MarginMm = 10;
    // The custom paper type goes together with the size on the next line.
    r.Papel = TReportPapel::Personalizado;
    r.TamanhoPapelMm = QSizeF(215.9, 279.4); // Letter
    r.SetDataSet(*zqServicos);
    // Company and municipality are read once, here, and captured by value. Both are locals of
    // Montar and would be gone when the band is drawn if they were captured by reference.
    const TEmpresa empresa = Empresa;
    // The installation's municipality, kept in the settings table (group NFSe, key Municipio).
    const QString municipio =
        GetConfig(QStringLiteral("NFSe"), QStringLiteral("Municipio"), QString(), *m_conexao).toString();
    // The blocks must fit one Letter page. The heading takes 27, the two person blocks 62.5 each
    // with their gaps, the four one-line blocks 17.5 each and the notices 35.5, in all 257.5.
    // Paper 279.4 high with margins of 10 leaves 259.4, so one more line of cells would not fit.
    r.AddBandaLivre(0, [empresa, municipio](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info) {
        const TReportRow &row = info.Row;
        // Both helpers refer to the current row by reference and are used only during this drawing
        // call.
        auto txt = [&row](const char *campo) { return row[QString::fromLatin1(campo)].toString(); };
        auto din = [&row](const char *campo) {
            return ReportFormatValue(row[QString::fromLatin1(campo)], TReportFormat::Money, 2);
        };
        const double x = rect.left();
        const double w = rect.width();
        double y = rect.top();
        p.setPen(QPen(Qt::black, 0));
        // Heading: the empty picture box, the authority, the receipt's number, date and code.
        p.drawRect(QRectF(x, y, 28, 24));
        p.setFont(info.Fonte(11, true));
        // The heading text starts at x + 31 and is w - 90 wide, so it ends 3 before the number
        // boxes, which begin at x + w - 56.
        p.drawText(QRectF(x + 31, y, w - 90, 8), Qt::AlignLeft | Qt::AlignVCenter,
                   uRptNfse_U("PREFEITURA MUNICIPAL DE ") + municipio);
        p.setFont(info.Fonte(9, true));
        p.drawText(QRectF(x + 31, y + 8, w - 90, 7), Qt::AlignLeft | Qt::AlignVCenter,
                   uRptNfse_U("SECRETARIA DA GESTÃO"));
        p.drawText(QRectF(x + 31, y + 15, w - 90, 7), Qt::AlignLeft | Qt::AlignVCenter,
                   uRptNfse_U("Recipo Provisório de Serviço - RPS"));
        const double xr = x + w - 56;
        const std::vector<uRptNfse_Par> cabecalho = {
            {uRptNfse_U("NÚMERO DO RPS"), txt("numRps")},
            {uRptNfse_U("DATA DO SERVIÇO"),
             row[QStringLiteral("dtEmissao")].toDate().toString(QStringLiteral("dd/MM/yyyy"))},
            {uRptNfse_U("CÓDIGO DE VERIFICAÇÃO"), txt("codVerRps")},
        };
        // Three boxes of height 8 add up to 24, the height of the picture box on the left.
        for (size_t i = 0; i < cabecalho.size(); ++i) {
            const QRectF c(xr, y + i * 8, 56, 8);
            p.drawRect(c);
            p.setFont(info.Fonte(6.5));
            p.drawText(c.adjusted(0.8, 0.3, -0.8, 0), Qt::AlignLeft | Qt::AlignTop, cabecalho[i].first);
            p.setFont(info.Fonte(8.5, true));
            p.drawText(c.adjusted(0.8, 0, -0.8, -0.5), Qt::AlignRight | Qt::AlignBottom, cabecalho[i].second);
        }
        // The heading is 24 high; the other 3 is the gap before the first block.
        y += 27;
        // These captions serve both provider and taker. Values are matched by position alone, so a
        // caption added or moved here needs the same change in both lists below.
        const QStringList rotulos = {uRptNfse_U(" Nome/Razão Social"),
                                     uRptNfse_U(" Nome Fantasia"),
                                     uRptNfse_U(" Endereço"),
                                     uRptNfse_U(" Bairro"),
                                     uRptNfse_U(" CEP"),
                                     uRptNfse_U(" CPF/CNPJ"),
                                     uRptNfse_U(" Insc. Municipio"),
                                     uRptNfse_U(" Complem."),
                                     uRptNfse_U(" Município"),
                                     uRptNfse_U(" UF"),
                                     uRptNfse_U(" Telefone"),
                                     uRptNfse_U(" Email")};
        auto pessoa = [&rotulos](const QStringList &valores) {
            std::vector<uRptNfse_Par> r;
            for (int i = 0; i < rotulos.size(); ++i) {
                // QStringList::value returns an empty string past the end, so a list that is too
                // short leaves blank cells instead of failing.
                r.emplace_back(rotulos.at(i), valores.value(i));
            }
            return r;
        };
        y += uRptNfse_Bloco(p, info, x, y, w, uRptNfse_U("DADOS DO PRESTADOR"),
                            pessoa({empresa.RazaoSocial, empresa.NomeFantasia, empresa.Logradouro, empresa.Bairro,
                                    empresa.CEP, empresa.CNPJ, empresa.IM, empresa.Complemento, empresa.Cidade,
                                    empresa.UF, empresa.Tel, empresa.Email}),
                            2) +
             3;
        y += uRptNfse_Bloco(p, info, x, y, w, uRptNfse_U("DADOS DO TOMADOR"),
                            pessoa({txt("razaoSocial"), txt("nomeFantasia"), txt("TomaLogradouro"), txt("TomaBairro"),
                                    txt("cep"), txt("cpfCnpj"), txt("im"), txt("TomaComplemento"), txt("TomaCidade"),
                                    txt("TomaUf"), txt("tel"), txt("email")}),
                            2) +
             3;
        // Four fields at 4 to a line make a single line, 5.5 + 9 = 14.5 high. Keep the column
        // count in step with the fields: a fifth one would start another line and use up 9 more of
        // the page.
        y += uRptNfse_Bloco(p, info, x, y, w, uRptNfse_U("DADOS DO SERVIÇO"),
                            {{uRptNfse_U(" Descrição"), txt("nome")},
                             {uRptNfse_U("Valor Unitário"), din("valUn")},
                             {uRptNfse_U("Quantidade"), din("qtde")},
                             {uRptNfse_U("Valor Total"), din("vTotal")}},
                            4) +
             3;
        // The address is put together from street, number and district of the service document,
        // not from the taker's record, because the service may have been rendered elsewhere.
        y +=
            uRptNfse_Bloco(p, info, x, y, w, uRptNfse_U("LOCAL DA PRESTAÇÃO DO SERVIÇO"),
                           {{uRptNfse_U(" Endereço"), txt("ServLogradouro") + QStringLiteral(", ") + txt("ServNumero") +
                                                          QStringLiteral(", ") + txt("ServBairro")},
                            {uRptNfse_U(" Município"), txt("ServCidade")},
                            {uRptNfse_U(" UF"), txt("ServUf")}},
                           3) +
            3;
        // Amounts, rate and discounts all pass through din and so get the same format with two
        // decimals. `descontos` is the sum of conditional and unconditional discounts made by the
        // query.
        y += uRptNfse_Bloco(p, info, x, y, w, uRptNfse_U("CÁLCULOS DA NOTA"),
                            {{uRptNfse_U(" Báse de Cálculo (R$)"), din("bcISS")},
                             {uRptNfse_U("Aliquota (%)"), din("aliquotaISS")},
                             {uRptNfse_U("Deduções (R$)"), din("deducoes")},
                             {uRptNfse_U("Descontos (R$)"), din("descontos")},
                             {uRptNfse_U("Valor do ISS (R$)"), din("vISS")}},
                            5) +
             3;
        y += uRptNfse_Bloco(p, info, x, y, w, uRptNfse_U("TRIBUTOS FEDERAIS"),
                            {{uRptNfse_U("PIS (R$)"), din("vPIS")},
                             {uRptNfse_U("COFINS (R$)"), din("vCOFINS")},
                             {uRptNfse_U("IRRF (R$)"), din("vIRRF")},
                             {uRptNfse_U("INSS (R$)"), din("vINSS")},
                             {uRptNfse_U("CSLL (R$)"), din("vCSLL")}},
                            5) +
             3;
        // Drawn by hand instead of through uRptNfse_Bloco, because the notices are wrapped running
        // text and not caption and value cells.
        p.fillRect(QRectF(x, y, w, 5.5), QColor(0xDD, 0xDD, 0xDD));
        p.drawRect(QRectF(x, y, w, 5.5));
        p.setFont(info.Fonte(9, true));
        p.drawText(QRectF(x, y, w, 5.5), Qt::AlignCenter, QStringLiteral("AVISOS"));
        y += 5.5;
        // The box has a fixed height of 30 and does not grow with the text, so longer notices need
        // a taller box, and the page has little height left over.
        const QRectF memo(x, y, w, 30);
        p.drawRect(memo);
        p.setFont(info.Fonte(8));
        p.drawText(memo.adjusted(1.5, 1.5, -1.5, -1.5), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                   uRptNfse_U(uRptNfse_Aviso1) + QLatin1Char('\n') + uRptNfse_U(uRptNfse_Aviso2));
    });
}

bool TrptNfse::Execute(QWidget *parent)
{
    TReport r;
    // Montar has to run before printing, as it gives the report its data set and band. The data
    // set belongs to this object and therefore outlives the local report.
    Montar(r);
    return PrintReport(r, parent, uRptNfse_U("Recipo Provisório de Serviço - RPS"), true);
}
