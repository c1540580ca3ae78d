#include "registries/uDtoPessoa.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/UConexao.h"

#include <QDateTime>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <variant>

namespace {

using UDtoPessoa_Membro =
    std::variant<QString TPessoaDto::*, int TPessoaDto::*, Currency TPessoaDto::*, QDate TPessoaDto::*>;

// One field: what the loader selects (the alias is the field's name in the result) and
// where the value goes.
struct UDtoPessoa_Campo
{
    const char *nome;
    const char *expressao;
    UDtoPessoa_Membro membro;
};

const QList<UDtoPessoa_Campo> &UDtoPessoa_Campos()
{
    static const QList<UDtoPessoa_Campo> campos = {
        {"adicional", "p.adicional", &TPessoaDto::Adicional},
        {"bairro", "p.bairro", &TPessoaDto::Bairro},
        {"cel", "p.cel", &TPessoaDto::Cel},
        {"cep", "p.cep", &TPessoaDto::Cep},
        {"cidade", "c.cidade", &TPessoaDto::Cidade},
        {"codCidade", "p.codCidade", &TPessoaDto::Codcidade},
        {"codPais", "p.codPais", &TPessoaDto::Codpais},
        {"comissaoServico", "p.comissaoServico", &TPessoaDto::Comissaoservico},
        {"comissaoVenda", "p.comissaoVenda", &TPessoaDto::Comissaovenda},
        {"complemento", "p.complemento", &TPessoaDto::Complemento},
        {"contratoData", "p.contratoData", &TPessoaDto::Contratodata},
        {"contratoNumero", "p.contratoNumero", &TPessoaDto::Contratonumero},
        {"contratoValor", "p.contratoValor", &TPessoaDto::Contratovalor},
        {"coordenadas", "p.coordenadas", &TPessoaDto::Coordenadas},
        {"cpfCnpj", "p.cpfCnpj", &TPessoaDto::Cpfcnpj},
        {"diaVencimento", "p.diaVencimento", &TPessoaDto::Diavencimento},
        {"dtAdmissao", "p.dtAdmissao", &TPessoaDto::Dtadmissao},
        {"dtNascimento", "p.dtNascimento", &TPessoaDto::Dtnascimento},
        {"dtSaida", "p.dtSaida", &TPessoaDto::Dtsaida},
        {"email", "p.email", &TPessoaDto::Email},
        {"estadoCivil", "p.estadoCivil", &TPessoaDto::Estadocivil},
        {"idClassificacao", "p.idClassificacao", &TPessoaDto::Idclassificacao},
        {"idContador", "p.idContador", &TPessoaDto::Idcontador},
        {"idFaixaPreco", "p.idFaixaPreco", &TPessoaDto::Idfaixapreco},
        {"idRota", "p.idRota", &TPessoaDto::Idrota},
        {"im", "p.im", &TPessoaDto::Im},
        {"limiteCredito", "p.limiteCredito", &TPessoaDto::Limitecredito},
        {"logradouro", "p.logradouro", &TPessoaDto::Logradouro},
        {"mensalista", "p.mensalista", &TPessoaDto::Mensalista},
        {"nomeFantasia", "p.nomeFantasia", &TPessoaDto::Nomefantasia},
        {"nomeMae", "p.nomeMae", &TPessoaDto::Nomemae},
        {"numero", "p.numero", &TPessoaDto::Numero},
        {"obs", "p.obs", &TPessoaDto::Obs},
        {"ordem", "p.ordem", &TPessoaDto::Ordem},
        {"placaVeiculo", "p.placaVeiculo", &TPessoaDto::Placaveiculo},
        {"profissao", "p.profissao", &TPessoaDto::Profissao},
        {"pRT", "p.pRT", &TPessoaDto::Prt},
        {"razaoSocial", "p.razaoSocial", &TPessoaDto::Razaosocial},
        {"rgIe", "p.rgIe", &TPessoaDto::Rgie},
        {"rntc", "p.rntc", &TPessoaDto::Rntc},
        {"salarioFixo", "p.salarioFixo", &TPessoaDto::Salariofixo},
        {"status", "p.status", &TPessoaDto::Status},
        {"suframa", "p.suframa", &TPessoaDto::Suframa},
        {"tel", "p.tel", &TPessoaDto::Tel},
        {"tipo", "p.tipo", &TPessoaDto::Tipo},
        {"tipoMensalidade", "p.tipoMensalidade", &TPessoaDto::Tipomensalidade},
        {"tpBeneficiario", "p.tpBeneficiario", &TPessoaDto::Tpbeneficiario},
        {"tpCliente", "p.tpCliente", &TPessoaDto::Tpcliente},
        {"tpCredenciada", "p.tpCredenciada", &TPessoaDto::Tpcredenciada},
        {"tpFinanceira", "p.tpFinanceira", &TPessoaDto::Tpfinanceira},
        {"tpFornecedor", "p.tpFornecedor", &TPessoaDto::Tpfornecedor},
        {"tpFuncionario", "p.tpFuncionario", &TPessoaDto::Tpfuncionario},
        {"tpTransportador", "p.tpTransportador", &TPessoaDto::Tptransportador},
        {"tpVendedor", "p.tpVendedor", &TPessoaDto::Tpvendedor},
        {"uf", "c.uf", &TPessoaDto::Uf},
        {"ufVeiculo", "p.ufVeiculo", &TPessoaDto::Ufveiculo},
        {"taxaEntrega", "r.taxaEntrega", &TPessoaDto::Taxarota},
        {"Nomerota", "r.nome", &TPessoaDto::Nomerota},
        {"idPlanoVenda", "p.idPlanoVenda", &TPessoaDto::IdPlanoVenda},
        {"idTabelaPreco", "p.idTabelaPreco", &TPessoaDto::IdTabelaPreco},
    };
    return campos;
}

const UDtoPessoa_Campo *UDtoPessoa_Procurar(const QString &nome)
{
    for (const UDtoPessoa_Campo &c : UDtoPessoa_Campos()) {
        if (nome.compare(QLatin1String(c.nome), Qt::CaseInsensitive) == 0) {
            return &c;
        }
    }
    return nullptr;
}

// The date part of a stored date or moment; the zero date for none.
QDate UDtoPessoa_Dia(const QVariant &v)
{
    if (v.isNull() || !v.isValid()) {
        return Datas::ZeroDate();
    }
    const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    return d.isValid() ? d : Datas::ZeroDate();
}

Currency UDtoPessoa_Dinheiro(const QVariant &v)
{
    if (v.isNull() || !v.isValid()) {
        return Currency();
    }
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        return v.value<Currency>();
    }
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        return Currency::fromDouble(v.toDouble());
    }
    bool ok = false;
    const Currency c = Currency::fromSql(v.toString().trimmed(), &ok);
    return ok ? c : Currency();
}

void UDtoPessoa_Atribuir(TPessoaDto &dto, const UDtoPessoa_Membro &membro, const QVariant &v)
{
    std::visit(
        [&](auto m) {
            using T = std::remove_reference_t<decltype(dto.*m)>;
            if constexpr (std::is_same_v<T, QString>) {
                dto.*m = v.isNull() ? QString() : v.toString();
            } else if constexpr (std::is_same_v<T, int>) {
                dto.*m = v.isNull() ? 0 : v.toInt();
            } else if constexpr (std::is_same_v<T, Currency>) {
                dto.*m = UDtoPessoa_Dinheiro(v);
            } else {
                dto.*m = UDtoPessoa_Dia(v);
            }
        },
        membro);
}

} // namespace

TPessoaDto::TPessoaDto(TConexao *conector) : fConector(conector)
{
    Clear();
}

void TPessoaDto::Clear()
{
    for (const UDtoPessoa_Campo &c : UDtoPessoa_Campos()) {
        UDtoPessoa_Atribuir(*this, c.membro, QVariant());
    }
    fIdpessoa = 0;
}

void TPessoaDto::ForceId(int value)
{
    fIdpessoa = value;
}

void TPessoaDto::SetIdpessoa(int value)
{
    if (value <= 0) {
        Clear();
        return;
    }
    Carregar(value);
}

void TPessoaDto::Carregar(int id)
{
    if (!fConector) {
        throw Exception(QStringLiteral("TPessoaDto.SetIdpessoa: \rA conexão não foi informada."));
    }
    QStringList colunas{QStringLiteral("p.idPessoa")};
    for (const UDtoPessoa_Campo &c : UDtoPessoa_Campos()) {
        colunas << QLatin1String(c.expressao) + QStringLiteral(" AS ") + QLatin1String(c.nome);
    }
    QSqlQuery q(fConector->Db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) +
              QStringLiteral(" FROM pessoas AS p"
                             " LEFT JOIN cidades AS c ON c.codCidade = p.codCidade"
                             " LEFT JOIN rotas AS r ON r.idRota = p.idRota"
                             " WHERE p.idPessoa = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    if (!q.next()) {
        // No such person: the copy ends up empty.
        Clear();
        return;
    }
    const QSqlRecord r = q.record();
    fIdpessoa = q.value(0).toInt();
    for (const UDtoPessoa_Campo &c : UDtoPessoa_Campos()) {
        UDtoPessoa_Atribuir(*this, c.membro, q.value(r.indexOf(QLatin1String(c.nome))));
    }
}

QString TPessoaDto::GetEndereco() const
{
    QString endereco = Logradouro;
    for (const QString *parte : {&Numero, &Bairro, &Cidade}) {
        if (!parte->isEmpty()) {
            endereco += QStringLiteral(", ") + *parte;
        }
    }
    return endereco;
}

QVariant TPessoaDto::Valor(const QString &coluna) const
{
    if (coluna.compare(QLatin1String("idPessoa"), Qt::CaseInsensitive) == 0) {
        return fIdpessoa;
    }
    const UDtoPessoa_Campo *c = UDtoPessoa_Procurar(coluna);
    if (!c) {
        return QVariant();
    }
    return std::visit([this](auto m) { return QVariant::fromValue(this->*m); }, c->membro);
}

bool TPessoaDto::SetValor(const QString &coluna, const QVariant &valor)
{
    if (coluna.compare(QLatin1String("idPessoa"), Qt::CaseInsensitive) == 0) {
        ForceId(valor.toInt());
        return true;
    }
    const UDtoPessoa_Campo *c = UDtoPessoa_Procurar(coluna);
    if (!c) {
        return false;
    }
    UDtoPessoa_Atribuir(*this, c->membro, valor);
    return true;
}
