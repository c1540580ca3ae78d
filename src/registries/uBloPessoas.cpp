#include "registries/uBloPessoas.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UReservaChaves.h"
#include "core/uBLO.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <iterator>

namespace {

// The columns the writer reads and writes, in the order of its statements.
const char *const uBloPessoas_Colunas[] = {
    "idPessoa",
    "tpCliente",
    "tpFornecedor",
    "tpTransportador",
    "tpFuncionario",
    "tpVendedor",
    "tpCredenciada",
    "tpBeneficiario",
    "tpFinanceira",
    "codCidade",
    "status",
    "codPais",
    "tipo",
    "idClassificacao",
    "idContador",
    "mensalista",
    "tipoMensalidade",
    "razaoSocial",
    "nomeFantasia",
    "cpfCnpj",
    "rgIe",
    "im",
    "suframa",
    "bairro",
    "logradouro",
    "numero",
    "complemento",
    "cep",
    "tel",
    "cel",
    "email",
    "salarioFixo",
    "comissaoVenda",
    "comissaoServico",
    "limiteCredito",
    "obs",
    "placaVeiculo",
    "ufVeiculo",
    "rntc",
    "diaVencimento",
    "dtNascimento",
    "profissao",
    "nomeMae",
    "estadoCivil",
    "adicional",
    "contratoNumero",
    "contratoData",
    "contratoValor",
    "idFaixaPreco",
    "dtAdmissao",
    "dtSaida",
    "idRota",
    "ordem",
    "pRT",
    "coordenadas",
};
static_assert(std::size(uBloPessoas_Colunas) == 55);

bool uBloPessoas_Eh(const char *coluna, const char *nome)
{
    return qstrcmp(coluna, nome) == 0;
}

// The parameter of a column as the record holds it: texts whole and never NULL (a text longer
// than its column is refused by the server, never cut), money as its exact decimal text, a date
// never set as NULL.
QVariant uBloPessoas_Parametro(const TPessoaDto &dto, const char *coluna)
{
    const QVariant v = dto.Valor(QLatin1String(coluna));
    if (v.typeId() == QMetaType::QString) {
        const QString texto = v.toString();
        return QVariant(texto.isNull() ? QStringLiteral("") : texto);
    }
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        return QVariant(v.value<Currency>().toSql());
    }
    if (v.typeId() == QMetaType::QDate) {
        const QDate d = v.toDate();
        return Datas::IsZeroDate(d) ? QVariant(QMetaType::fromType<QDate>()) : QVariant(d);
    }
    return v;
}

QString uBloPessoas_Comando(bool insert, bool comCidade)
{
    QStringList sql{insert ? QStringLiteral("INSERT INTO pessoas") : QStringLiteral("UPDATE pessoas"),
                    QStringLiteral("SET")};
    for (const char *c : uBloPessoas_Colunas) {
        if (uBloPessoas_Eh(c, "codCidade") && !comCidade) {
            continue;
        }
        const QString nome = QLatin1String(c);
        sql << QStringLiteral("  ") + nome + QStringLiteral(" = :") + nome + QLatin1Char(',');
    }
    sql.last().chop(1);
    if (!insert) {
        sql << QStringLiteral("WHERE idPessoa = :idPessoa");
    }
    return sql.join(QLatin1Char('\n'));
}

} // namespace

TPessoasBlo::TPessoasBlo(TConexao *aConector) : fConector(aConector), fDto(std::make_shared<TPessoaDto>(aConector)) {}

void TPessoasBlo::Clear()
{
    fDto->Clear();
}

std::shared_ptr<TPessoaDto> TPessoasBlo::SelectByCpfCnpj(const QString &cpfCnpj)
{
    if (cpfCnpj.isEmpty()) {
        throw EParamError(QStringLiteral("Informe o CPF/CNPJ da pessoa"));
    }
    QStringList colunas;
    for (const char *c : uBloPessoas_Colunas) {
        colunas << QLatin1String(c);
    }
    QSqlQuery q(fConector->Db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = q.prepare(QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM pessoas WHERE cpfCnpj = :cpfCnpj"));
    if (ok) {
        q.bindValue(QStringLiteral(":cpfCnpj"), cpfCnpj);
        ok = q.exec();
    }
    if (!ok) {
        throw Exception(BLO::ErrorText(q));
    }
    if (!q.next()) {
        if (q.lastError().type() != QSqlError::NoError) {
            throw Exception(BLO::ErrorText(q));
        }
        return nullptr;
    }
    // The row is read whole before the record's own loader runs on the same connection.
    QList<QVariant> linha;
    for (int i = 0; i < colunas.size(); ++i) {
        linha << q.value(i);
    }
    q.finish();
    TPessoaDto &dto = *fDto;
    dto.Clear();
    // The loader also brings what only it reads: city, state, route, sale plan, price table.
    dto.SetIdpessoa(linha.at(0).toInt());
    for (int i = 1; i < colunas.size(); ++i) {
        dto.SetValor(colunas.at(i), linha.at(i));
    }
    return fDto;
}

void TPessoasBlo::Gravar()
{
    TPessoaDto &dto = *fDto;
    QString erro;
    try {
        const int chave = dto.Idpessoa();
        const bool insert = chave < 1;
        QSqlQuery q(fConector->Db());
        if (insert) {
            if (!q.exec(QStringLiteral("SELECT %1 AS id").arg(ExpressaoChave(*fConector, QStringLiteral("pessoas"))))) {
                erro = BLO::ErrorText(q);
            } else if (!q.next() || q.value(0).isNull()) {
                erro = QStringLiteral("getId não devolveu um código.");
            } else {
                dto.ForceId(q.value(0).toInt());
            }
        }
        if (erro.isEmpty() && !q.prepare(uBloPessoas_Comando(insert, !dto.Codcidade.isEmpty()))) {
            erro = BLO::ErrorText(q);
        }
        if (erro.isEmpty()) {
            for (const char *c : uBloPessoas_Colunas) {
                if (uBloPessoas_Eh(c, "codCidade") && dto.Codcidade.isEmpty()) {
                    continue;
                }
                q.bindValue(QLatin1Char(':') + QLatin1String(c), uBloPessoas_Parametro(dto, c));
            }
            if (!q.exec()) {
                erro = BLO::ErrorText(q);
            } else if (!insert && q.numRowsAffected() == 0) {
                // The connection counts matched rows: none means there is no such person.
                erro = QStringLiteral("Pessoa %1 não encontrada.").arg(chave);
            }
        }
    } catch (const std::exception &e) {
        erro = QString::fromUtf8(e.what());
    }
    if (!erro.isEmpty()) {
        dto.SetIdpessoa(0);
        Exception::raiseWithPrefix(QStringLiteral("TPessoasBlo.Gravar: Erro ao Gravar Pessoas."), erro);
    }
}
