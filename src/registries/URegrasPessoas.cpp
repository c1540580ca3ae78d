#include "registries/URegrasPessoas.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/UValidadores.h"

#include <QSqlError>
#include <QSqlQuery>

bool FichaPessoaGravada = false;

namespace {

TFalhaPessoa URegrasPessoas_Falha(int regra, const char *mensagem, int icone, TCampoPessoa campo)
{
    return TFalhaPessoa{regra, QString::fromUtf8(mensagem), icone, campo};
}

QSqlQuery URegrasPessoas_Consulta(TConexao &conexao, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(conexao.Db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = q.prepare(sql);
    for (const QVariant &v : valores) {
        q.addBindValue(v);
    }
    ok = ok && q.exec();
    if (!ok) {
        throw Exception(q.lastError().text());
    }
    return q;
}

Currency URegrasPessoas_Valor(const QVariant &v)
{
    bool ok = false;
    const Currency c = Currency::fromSql(v.toString(), &ok);
    return v.isNull() || !ok ? Currency() : c;
}

} // namespace

std::optional<TFalhaPessoa> ValidarPessoa(const TPessoaValidacao &p, TConexao &conexao)
{
    const bool exterior = p.CodCidade == QLatin1String("9999999");
    if (!(p.Cliente || p.Fornecedor || p.Transportador || p.Funcionario || p.Credenciada || p.Beneficiario ||
          p.Financeira)) {
        return URegrasPessoas_Falha(1, "Selecione um grupo de pessoas.", MsgFlags::Error, TCampoPessoa::Grupo);
    }
    if (p.Tipo != QLatin1String("F") && p.Tipo != QLatin1String("J")) {
        return URegrasPessoas_Falha(2, "Selecione um tipo de pessoa.", MsgFlags::Error, TCampoPessoa::Tipo);
    }
    if (!exterior && !CfgBool(conexao, Cfg::InfoGeral_NaoExigirCpfCnpj)) {
        const bool valido = p.Tipo == QLatin1String("F") ? IsValidCPF(p.CpfCnpj) : IsValidCNPJ(p.CpfCnpj);
        if (!valido) {
            return URegrasPessoas_Falha(3, "CPF/CNPJ inválido.", MsgFlags::Error, TCampoPessoa::CpfCnpj);
        }
    }
    if (CfgBool(conexao, Cfg::InfoGeral_BloquearCpfCnpjRepetido) &&
        CpfCnpjJaCadastrado(conexao, p.CpfCnpj, p.IdPessoa)) {
        return URegrasPessoas_Falha(4, "CPF/CNPJ já Cadastrado.", MsgFlags::Error, TCampoPessoa::CpfCnpj);
    }
    if (p.Tipo == QLatin1String("J") && !IsValidIE(p.RgIe, p.UF)) {
        return URegrasPessoas_Falha(5, "IE Inválido.", MsgFlags::Error, TCampoPessoa::RgIe);
    }
    if (p.RazaoSocial.isEmpty()) {
        return URegrasPessoas_Falha(6, "Informe a Razão Social.", MsgFlags::Information, TCampoPessoa::RazaoSocial);
    }
    if (!exterior && !IsValidCEP(OnlyDigits(p.Cep))) {
        return URegrasPessoas_Falha(7, "CEP inválido.", MsgFlags::Information, TCampoPessoa::Cep);
    }
    if (p.CodCidade.isEmpty()) {
        return URegrasPessoas_Falha(8, "Selecione a Cidade.", MsgFlags::Information, TCampoPessoa::Cidade);
    }
    if (CfgBool(conexao, Cfg::InfoGeral_ObrigadoSPEDA)) {
        if (p.Bairro.isEmpty()) {
            return URegrasPessoas_Falha(9, "Informe o bairro.", MsgFlags::Information, TCampoPessoa::Bairro);
        }
        if (p.Logradouro.isEmpty()) {
            return URegrasPessoas_Falha(10, "Informe o logradouro.", MsgFlags::Information, TCampoPessoa::Logradouro);
        }
        if (p.Numero.isEmpty()) {
            return URegrasPessoas_Falha(11, "Informe o número.", MsgFlags::Information, TCampoPessoa::Numero);
        }
        bool inteiro = false;
        const int numero = p.Numero.toInt(&inteiro);
        if (!inteiro || numero == -1) {
            return URegrasPessoas_Falha(12, "O campo número NÃO deve conter letras.", MsgFlags::Information,
                                        TCampoPessoa::Numero);
        }
    }
    if (!IsValidEmail(p.Email, true)) {
        return URegrasPessoas_Falha(13, "Email inválido.", MsgFlags::Information, TCampoPessoa::Email);
    }
    if (!IsValidSuframa(p.Suframa)) {
        return URegrasPessoas_Falha(14, "Suframa inválido.", MsgFlags::Information, TCampoPessoa::Suframa);
    }
    return std::nullopt;
}

bool CpfCnpjJaCadastrado(TConexao &conexao, const QString &cpfCnpj, int idPessoa)
{
    if (cpfCnpj.isEmpty()) {
        return false;
    }
    QSqlQuery q = URegrasPessoas_Consulta(
        conexao, QStringLiteral("SELECT COUNT(*) FROM pessoas WHERE cpfCnpj = ? AND idPessoa <> ?"),
        {cpfCnpj, idPessoa});
    return q.next() && q.value(0).toInt() > 0;
}

TSaldosPessoa SaldosPessoa(TConexao &conexao, int idPessoa)
{
    QSqlQuery q = URegrasPessoas_Consulta(conexao,
                                          QStringLiteral("SELECT SUM(CASE WHEN tipo = 'C' THEN vValor ELSE 0 END),"
                                                         " SUM(CASE WHEN tipo = 'D' THEN vValor ELSE 0 END)"
                                                         " FROM diferenca WHERE idPessoa = ?"),
                                          {idPessoa});
    TSaldosPessoa s;
    if (q.next()) {
        s.Creditos = URegrasPessoas_Valor(q.value(0));
        s.Debitos = URegrasPessoas_Valor(q.value(1));
    }
    return s;
}

QString TextoSaldo(const Currency &valor)
{
    return QStringLiteral("R$ ") + valor.toFixed(2, QLatin1Char(','));
}
