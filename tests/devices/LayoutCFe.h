// The CF-e layout of the application's fields (the request the equipment takes, layout 0.07 and
// 0.08 of the SAT's requirements): order, occurrences, sizes and formats of each group, written
// from the layout's tables and checked against a written document. There is no official CF-e
// schema to validate against; the sale documents and the drivers' requests are checked by this.
#pragma once

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace LayoutCFe {

struct Campo
{
    const char *nome; // an element, "A|B" for one of several groups, "@x" for an attribute
    int min, max;
    const char *formato; // a leaf's full pattern; nullptr: a group described by its own name
};
using Layout = QHash<QString, QList<Campo>>;

inline const char *const Dec2 = "\\d{1,13}\\.\\d{2}";

inline Layout LayoutVenda()
{
    Layout l;
    l[QStringLiteral("CFe")] = {{"infCFe", 1, 1, nullptr}};
    l[QStringLiteral("infCFe")] = {{"@versaoDadosEnt", 1, 1, "0\\.0[78]"},
                                   {"ide", 1, 1, nullptr},
                                   {"emit", 1, 1, nullptr},
                                   {"dest", 1, 1, nullptr},
                                   {"entrega", 0, 1, nullptr},
                                   {"det", 1, 500, nullptr},
                                   {"total", 1, 1, nullptr},
                                   {"pgto", 1, 1, nullptr},
                                   {"infAdic", 0, 1, nullptr}};
    l[QStringLiteral("ide")] = {
        {"CNPJ", 1, 1, "\\d{14}"}, {"signAC", 1, 1, ".{1,344}"}, {"numeroCaixa", 1, 1, "\\d{3}"}};
    l[QStringLiteral("emit")] = {{"CNPJ", 1, 1, "\\d{14}"},
                                 {"IE", 1, 1, "\\d{2,12}"},
                                 {"IM", 0, 1, "\\d{1,15}"},
                                 {"cRegTribISSQN", 0, 1, "[1-5]"},
                                 {"indRatISSQN", 1, 1, "[SN]"}};
    l[QStringLiteral("dest")] = {{"CNPJ", 0, 1, "\\d{14}"}, {"CPF", 0, 1, "\\d{11}"}, {"xNome", 0, 1, ".{2,60}"}};
    l[QStringLiteral("entrega")] = {{"xLgr", 1, 1, ".{2,60}"},    {"nro", 1, 1, ".{1,60}"},  {"xCpl", 0, 1, ".{1,60}"},
                                    {"xBairro", 1, 1, ".{1,60}"}, {"xMun", 1, 1, ".{2,60}"}, {"UF", 1, 1, "[A-Z]{2}"}};
    l[QStringLiteral("det")] = {{"@nItem", 1, 1, "[1-9]\\d{0,2}"},
                                {"prod", 1, 1, nullptr},
                                {"imposto", 1, 1, nullptr},
                                {"infAdProd", 0, 1, ".{1,500}"}};
    l[QStringLiteral("prod")] = {{"cProd", 1, 1, ".{1,60}"},
                                 {"cEAN", 0, 1, "\\d{8}|\\d{12}|\\d{13}|\\d{14}"},
                                 {"xProd", 1, 1, ".{1,120}"},
                                 {"NCM", 0, 1, "\\d{2}|\\d{8}"},
                                 {"CFOP", 1, 1, "\\d{4}"},
                                 {"uCom", 1, 1, ".{1,6}"},
                                 {"qCom", 1, 1, "\\d{1,11}\\.\\d{4}"},
                                 {"vUnCom", 1, 1, "\\d{1,13}\\.\\d{2,3}"},
                                 {"indRegra", 1, 1, "[AT]"},
                                 {"vDesc", 0, 1, Dec2},
                                 {"vOutro", 0, 1, Dec2},
                                 {"obsFiscoDet", 0, 10, nullptr}};
    l[QStringLiteral("obsFiscoDet")] = {{"@xCampoDet", 1, 1, ".{1,20}"}, {"xTextoDet", 1, 1, ".{1,60}"}};
    l[QStringLiteral("imposto")] = {
        {"vItem12741", 0, 1, Dec2}, {"ICMS", 0, 1, nullptr}, {"PIS", 1, 1, nullptr}, {"COFINS", 1, 1, nullptr}};
    l[QStringLiteral("ICMS")] = {{"ICMS00|ICMS40|ICMSSN102|ICMSSN900", 1, 1, nullptr}};
    l[QStringLiteral("ICMS00")] = {
        {"Orig", 1, 1, "[0-8]"}, {"CST", 1, 1, "00|20|90"}, {"pICMS", 1, 1, "\\d{1,3}\\.\\d{2}"}};
    l[QStringLiteral("ICMS40")] = {{"Orig", 1, 1, "[0-8]"}, {"CST", 1, 1, "40|41|50|60"}};
    l[QStringLiteral("ICMSSN102")] = {{"Orig", 1, 1, "[0-8]"}, {"CSOSN", 1, 1, "102|300|400|500"}};
    l[QStringLiteral("ICMSSN900")] = {
        {"Orig", 1, 1, "[0-8]"}, {"CSOSN", 1, 1, "900"}, {"pICMS", 1, 1, "\\d{1,3}\\.\\d{2}"}};
    // PIS and COFINS take the same groups; only the rate's name differs.
    const auto tributo = [&l](const QString &n, const char *grupos, const char *aliquota) {
        l[n] = {{grupos, 1, 1, nullptr}};
        l[n + QStringLiteral("Aliq")] = {
            {"CST", 1, 1, "0[125]"}, {"vBC", 1, 1, Dec2}, {aliquota, 1, 1, "\\d\\.\\d{4}"}};
        l[n + QStringLiteral("Qtde")] = {
            {"CST", 1, 1, "03"}, {"qBCProd", 1, 1, "\\d{1,12}\\.\\d{4}"}, {"vAliqProd", 1, 1, "\\d{1,11}\\.\\d{4}"}};
        l[n + QStringLiteral("NT")] = {{"CST", 1, 1, "0[46789]"}};
        l[n + QStringLiteral("SN")] = {{"CST", 1, 1, "49"}};
        l[n + QStringLiteral("Outr")] = {{"CST", 1, 1, "99"},
                                         {"vBC", 0, 1, Dec2},
                                         {aliquota, 0, 1, "\\d\\.\\d{4}"},
                                         {"qBCProd", 0, 1, "\\d{1,12}\\.\\d{4}"},
                                         {"vAliqProd", 0, 1, "\\d{1,11}\\.\\d{4}"}};
    };
    tributo(QStringLiteral("PIS"), "PISAliq|PISQtde|PISNT|PISSN|PISOutr", "pPIS");
    tributo(QStringLiteral("COFINS"), "COFINSAliq|COFINSQtde|COFINSNT|COFINSSN|COFINSOutr", "pCOFINS");
    l[QStringLiteral("total")] = {{"DescAcrEntr", 0, 1, nullptr}, {"vCFeLei12741", 0, 1, Dec2}};
    l[QStringLiteral("DescAcrEntr")] = {{"vDescSubtot", 0, 1, Dec2}, {"vAcresSubtot", 0, 1, Dec2}};
    l[QStringLiteral("pgto")] = {{"MP", 1, 10, nullptr}};
    l[QStringLiteral("MP")] = {{"cMP", 1, 1, "\\d{2}"}, {"vMP", 1, 1, Dec2}, {"cAdmC", 0, 1, "\\d{3}"}};
    l[QStringLiteral("infAdic")] = {{"infCpl", 0, 1, "[\\s\\S]{1,5000}"}};
    return l;
}

inline Layout LayoutCancelamento()
{
    Layout l;
    l[QStringLiteral("CFeCanc")] = {{"infCFe", 1, 1, nullptr}};
    l[QStringLiteral("infCFe")] = {{"@chCanc", 1, 1, "CFe\\d{44}"}, {"ide", 1, 1, nullptr},
                                   {"emit", 1, 1, nullptr},         {"dest", 1, 1, nullptr},
                                   {"total", 1, 1, nullptr},        {"infAdic", 0, 1, nullptr}};
    l[QStringLiteral("ide")] = {
        {"CNPJ", 1, 1, "\\d{14}"}, {"signAC", 1, 1, ".{1,344}"}, {"numeroCaixa", 1, 1, "\\d{3}"}};
    l[QStringLiteral("emit")] = {};
    l[QStringLiteral("dest")] = {{"CNPJ", 0, 1, "\\d{14}"}, {"CPF", 0, 1, "\\d{11}"}};
    l[QStringLiteral("total")] = {};
    l[QStringLiteral("infAdic")] = {};
    return l;
}

inline QString Nome(const xmlNode *n)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(n->name));
}

inline QString Conteudo(const xmlNode *n)
{
    xmlChar *c = xmlNodeGetContent(n);
    const QString r = QString::fromUtf8(reinterpret_cast<const char *>(c));
    xmlFree(c);
    return r;
}

inline bool Casa(const char *formato, const QString &valor)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(formato))).match(valor).hasMatch();
}

inline void VerificarGrupo(const xmlNode *no, const QString &caminho, const Layout &layout, QStringList &erros)
{
    const QList<Campo> campos = layout.value(Nome(no));
    QList<const xmlNode *> filhos;
    for (const xmlNode *c = no->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            filhos << c;
        } else if (c->type == XML_TEXT_NODE && !Conteudo(c).trimmed().isEmpty()) {
            erros << caminho + QStringLiteral(": texto num grupo");
        }
    }
    qsizetype j = 0;
    for (const Campo &campo : campos) {
        const QString nome = QString::fromLatin1(campo.nome);
        if (nome.startsWith(QLatin1Char('@'))) {
            xmlChar *v = xmlGetProp(no, reinterpret_cast<const xmlChar *>(campo.nome + 1));
            if (!v) {
                erros << caminho + nome + QStringLiteral(": ausente");
            } else if (!Casa(campo.formato, QString::fromUtf8(reinterpret_cast<const char *>(v)))) {
                erros << caminho + nome + QStringLiteral(": formato");
            }
            xmlFree(v);
            continue;
        }
        const QStringList nomes = nome.split(QLatin1Char('|'));
        int n = 0;
        while (j < filhos.size() && n < campo.max && nomes.contains(Nome(filhos.at(j)))) {
            const xmlNode *f = filhos.at(j);
            const QString aqui = caminho + QLatin1Char('/') + Nome(f);
            if (campo.formato) {
                if (xmlFirstElementChild(const_cast<xmlNode *>(f))) {
                    erros << aqui + QStringLiteral(": grupo onde cabe um valor");
                } else if (!Casa(campo.formato, Conteudo(f))) {
                    erros << aqui + QStringLiteral(": formato \"") + Conteudo(f) + QLatin1Char('"');
                }
            } else {
                VerificarGrupo(f, aqui, layout, erros);
            }
            ++n;
            ++j;
        }
        if (n < campo.min) {
            erros << caminho + QLatin1Char('/') + nome + QStringLiteral(": ausente");
        }
    }
    for (; j < filhos.size(); ++j) {
        erros << caminho + QLatin1Char('/') + Nome(filhos.at(j)) + QStringLiteral(": fora de ordem ou não previsto");
    }
}

// What the document breaks of the layout; empty when it keeps it.
inline QStringList Verificar(const QString &xml, const Layout &layout)
{
    const QByteArray bytes = xml.toUtf8();
    xmlDoc *doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8", XML_PARSE_NONET);
    if (!doc) {
        return {QStringLiteral("XML mal formado")};
    }
    QStringList erros;
    const xmlNode *raiz = xmlDocGetRootElement(doc);
    if (!layout.contains(Nome(raiz))) {
        erros << QStringLiteral("raiz ") + Nome(raiz);
    } else {
        VerificarGrupo(raiz, Nome(raiz), layout, erros);
    }
    xmlFreeDoc(doc);
    return erros;
}

} // namespace LayoutCFe
