/*
 * Gathers the codes of the people named by the period's movements, transport documents and service
 * documents, then reads those people and turns each row into one PAR record. Three queries fill a
 * single list of codes, which goes into the IN clause of a fourth. DtInicio and DtFim must be set
 * before Gerar, since they bound the first three queries. The fields are positional, so the order
 * of the GetStrFortes calls is the layout itself.
 */
#include "accountingexport/URegPAR.h"

#include "core/TextHelpers.h"

#include <QVariantMap>

void TPAR::Gerar()
{
    Executar(QStringLiteral("PAR"), [this]() {
        const QVariantMap periodo{{QStringLiteral("inicio"), DtInicio}, {QStringLiteral("fim"), DtFim}};
        // The seed 0 keeps the list from being empty in a period without documents. Codes of zero
        // or less are dropped below, so a document that names nobody adds nothing.
        QList<qint64> codigos{0};
        const auto acrescentar = [&](const QString &sql, const QString &campo) {
            for (const UBaseFortes::TLinhaFortes &l : UBaseFortes::ConsultarFortes(m_conexao, sql, periodo)) {
                const qint64 codigo = l.Inteiro(campo);
                if (codigo > 0) {
                    codigos << codigo;
                }
            }
        };
        acrescentar(QStringLiteral("SELECT DISTINCT idPessoa FROM movimentacao WHERE tpNota <> \"CF\" AND "
                                   "dtMovimentacao BETWEEN :inicio AND :fim"),
                    QStringLiteral("idPessoa"));
        acrescentar(QStringLiteral("SELECT DISTINCT remetente FROM conhecimento_transporte WHERE dtEntrada BETWEEN "
                                   ":inicio AND :fim"),
                    QStringLiteral("remetente"));
        acrescentar(QStringLiteral("SELECT DISTINCT idPessoa FROM servicos WHERE dtEmissao BETWEEN :inicio AND :fim"),
                    QStringLiteral("idPessoa"));

        // The query is cut in two around the list of codes: this half ends at the opening
        // parenthesis and `depois` starts by closing it. The LEFT JOIN keeps a person whose city
        // is not in `cidades`, with an empty uf.
        const QString antes =
            QStringList{
                QStringLiteral("SELECT"),
                QStringLiteral("  p.idPessoa,"),
                QStringLiteral("  p.razaoSocial,"),
                QStringLiteral("  c.uf,"),
                QStringLiteral("  p.tipo,"),
                QStringLiteral("  p.cpfCnpj,"),
                QStringLiteral("  p.rgIe,"),
                QStringLiteral("  p.logradouro,"),
                QStringLiteral("  p.numero,"),
                QStringLiteral("  LEFT(p.complemento, 20) AS complemento,"),
                QStringLiteral("  p.bairro,"),
                QStringLiteral("  p.cep,"),
                QStringLiteral("  p.codcidade,"),
                QStringLiteral("  p.tel,"),
                QStringLiteral("  p.email,"),
                QStringLiteral("  p.im,"),
                QStringLiteral("  p.suframa"),
                QStringLiteral("FROM pessoas AS p"),
                QStringLiteral("  LEFT JOIN cidades c ON(c.codCidade = p.codCidade)"),
                QStringLiteral("WHERE p.idPessoa IN ("),
            }
                .join(QLatin1Char('\n'));
        const QString depois = QStringLiteral(")\nORDER BY\n  p.idPessoa");

        for (const UBaseFortes::TLinhaFortes &l :
             UBaseFortes::ConsultarFortesPorCodigos(m_conexao, antes, depois, codigos)) {
            const QString tel = l.Texto(QStringLiteral("tel"));
            // Only a phone stored with 10 or 13 characters ("1132345678", "(11)3234-5678") carries
            // a usable area code.
            const QString telefone = RemoveSpecialChars(tel, true);
            // "1132345678" is padded to "01132345678", whose first three characters give "011". A
            // phone of another length gets "000".
            const QString ddd = (tel.size() == 10 || tel.size() == 13)
                                    ? LeftText(PadLeft(telefone, QStringLiteral("0"), 11), 3)
                                    : QStringLiteral("000");
            // The last eight digits, filled with zeros on the left: "1132345678" gives "32345678",
            // and an empty phone gives "00000000".
            const QString numeroTel = PadLeft(RightText(telefone, 8), QStringLiteral("0"), 8);

            QString s = QStringLiteral("PAR");
            s += GetStrFortes(l.Texto(QStringLiteral("idPessoa")));
            s += GetStrFortes(l.Texto(QStringLiteral("razaoSocial")));
            s += GetStrFortes(l.Texto(QStringLiteral("uf")));
            // An alphanumeric CNPJ keeps its letters, in capitals as the register defines them.
            s += GetStrFortes(l.Texto(QStringLiteral("cpfCnpj")).toUpper());
            s += GetStrFortes(l.Texto(QStringLiteral("tipo")) == QLatin1String("J") ? l.Texto(QStringLiteral("rgIe"))
                                                                                    : QString());
            s += GetStrFortes(l.Texto(QStringLiteral("im")));
            // Eight fixed "N" fields. `i` is the field's position counted from idPessoa as 1, so
            // `im` is field 6 and "35" is field 15.
            for (int i = 7; i <= 14; ++i) {
                s += GetStrFortes("N");
            }
            s += GetStrFortes("35");
            s += GetStrFortes(l.Texto(QStringLiteral("logradouro")));
            // A number that is not an integer, such as "S/N", goes out as 0.
            s += GetStrFortes(UBaseFortes::InteiroOu(l.Texto(QStringLiteral("numero")), 0));
            s += GetStrFortes(LeftText(l.Texto(QStringLiteral("complemento")), 20));
            s += GetStrFortes("1");
            s += GetStrFortes(l.Texto(QStringLiteral("bairro")));
            s += GetStrFortes(l.Texto(QStringLiteral("cep")));
            // Keeps the last five digits: "3550308" gives "50308". The state travels in its own
            // field above.
            s += GetStrFortes(RightText(l.Texto(QStringLiteral("codcidade")), 5));
            s += GetStrFortes(ddd);
            s += GetStrFortes(numeroTel);
            s += GetStrFortes(l.Texto(QStringLiteral("suframa")));
            s += GetStrFortes("N");
            s += GetStrFortes(QString());
            s += GetStrFortes(QString());
            s += GetStrFortes("1058");
            s += GetStrFortes("N");
            s += GetStrFortes("1");
            s += GetStrFortes(LeftText(l.Texto(QStringLiteral("email")), 60));
            s += GetStrFortes("N");
            s += GetStrFortes("N");
            s += GetStrFortes(QString());
            append(s);
        }
    });
}
